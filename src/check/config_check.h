#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_opener.h"
#include "platform/directory_trust.h"
#include "platform/file_system.h"
#include "platform/host_file_facts.h"
#include "platform/interpreter_host.h"
#include "platform/lock_reach.h"

namespace taviko {

// Exit statuses of taviko-check.
inline constexpr int kCheckAllReplaced = 0;   // a run replaces every live file in use
inline constexpr int kCheckReportShown = 1;   // a run shows the configuration report
inline constexpr int kCheckFileLeftOver = 2;  // a run leaves a live file missing or unchanged

// What the checker looks at: the services a run would use, and the host's
// facts about files (attributes a run finds out only by trying).
struct CheckServices {
  FileSystem& file_system;
  DeviceOpener& devices;
  std::vector<std::string> environment;
  InterpreterHost interpreter_host;
  std::function<HostFileFacts(const std::string& host_path)> facts;
  // The checker's effective user is root: it reads as a run as root does.
  bool runs_as_root = false;
  // Weighs the directories as a run does (WeighRunDirectories); none:
  // every directory passes.
  DirectoryTrust* directory_trust = nullptr;
  // Whether the locks of a host directory reach the other machines that
  // share it (LocksStayLocal); empty: not asked.
  LockReachProbe local_locks = {};
};

struct CheckOutcome {
  std::string text;  // the report, lines ended by "\n"
  int exit_status = kCheckAllReplaced;
};

// Reads the configuration that a run with this command tail would read,
// by the run's own rules, and says what a run would do with it. Changes
// nothing: no file is deleted or copied, no interpreter is started. A
// device named as the configuration (KYBD:, COM1:) is read as a run reads
// it.
CheckOutcome CheckConfiguration(std::string_view command_tail, CheckServices& services);

}  // namespace taviko
