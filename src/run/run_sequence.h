#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "platform/byte_sink.h"
#include "platform/clock.h"
#include "platform/device_opener.h"
#include "platform/directory_trust.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "platform/interpreter_host.h"
#include "platform/lock_reach.h"
#include "platform/process_launcher.h"

namespace taviko {

inline constexpr int kEndRow = 21;
inline constexpr int kEndColumn = 1;
inline constexpr int kFatalExitStatus = 255;

// The services one run works with; main wires the host's, tests fakes.
struct RunServices {
  Display& display;
  ByteSink& standard_output;
  bool output_is_console;
  FileSystem& file_system;
  DeviceOpener& devices;
  ProcessLauncher& launcher;
  Clock& clock;
  std::vector<std::string> environment;
  // After a fatal error: discards typed keys and waits for one. Empty when
  // standard input or standard output is redirected (no wait then).
  std::function<void()> wait_for_key;
  // Where the lines about abandoned steps go (standard error, or nowhere
  // when that is the screen's terminal).
  Diagnostics& diagnostics;
  // How this host starts the interpreter.
  InterpreterHost interpreter_host;
  // The run's effective user is root: only a configuration file that root
  // alone may write is read (FieldReader).
  bool runs_as_root = false;
  // Weighs the directories the run acts in before it changes anything
  // (WeighRunDirectories); none: every directory passes.
  DirectoryTrust* directory_trust = nullptr;
  // Whether the locks of a host directory reach the other machines that
  // share it (LocksStayLocal); empty: not asked.
  LockReachProbe local_locks = {};
};

// The whole run: frame, configuration, rotation, end. Returns the exit
// status: 0 at every ordinary end (the configuration report included), 255
// after a fatal error.
int RunSequence(std::string_view command_tail, RunServices& services);

}  // namespace taviko
