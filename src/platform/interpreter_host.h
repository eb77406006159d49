#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_ownership.h"

namespace taviko {

// Whether a run without COMSPEC takes \COMMAND.COM of the current drive.
enum class ImplicitCommandCom {
  kAlways,       // DOS: it is the system's own interpreter
  kWhenTrusted,  // POSIX: only one that ImplicitProgramTrust accepts
  kNever,        // Windows: there it is no program of the host's own
};

// Keeps a weighed program open (its descriptor) for as long as it lives.
class ProgramHold {
 public:
  virtual ~ProgramHold() = default;
};

// What weighing a program the run takes without being told gave: the path
// to start it by, which reaches the very file that was weighed (not its
// name looked up again) for as long as `hold` lives; or, when it is passed
// over, why.
struct WeighedProgram {
  std::optional<std::string> start_path;  // nullopt: passed over
  std::string reason;                     // "the directory /srv/bbs is writable by ..."
  std::unique_ptr<ProgramHold> hold;      // keeps what was weighed open
};

// How the host starts the command interpreter of a run.
struct InterpreterHost {
  // A COMSPEC of the host's own form "C:\..." (drive letter, colon,
  // backslash) is a host path, used as it stands (Windows); elsewhere it is
  // a DOS path like any other.
  bool native_drive_paths = false;
  // The host's COPY asks before it overwrites unless COPYCMD says /Y, so the
  // child gets COPYCMD=/Y when the environment has no COPYCMD (Windows).
  bool copy_asks_before_overwriting = false;
  // The host path of the interpreter that a run starts when the environment
  // has no COMSPEC and \COMMAND.COM is not taken: the taviko-command beside
  // the running program (POSIX), cmd.exe in the system directory (Windows).
  // Empty when the host cannot tell.
  std::string fallback_path;
  ImplicitCommandCom implicit_command_com = ImplicitCommandCom::kAlways;
  // Who owns the file at a host path (for kWhenTrusted); nullopt when it
  // cannot be looked at. Empty: no owners to weigh.
  std::function<std::optional<FileOwnership>(const std::string& host_path)> ownership;
  // Weighs the file at a host path and every directory above it (for
  // kWhenTrusted), in place of `ownership` when set: the directories by the
  // directory rule for the run's own user (the drive's root, whose entries
  // the DOS view looks up, without the exception for a sticky one), the
  // file by ImplicitProgramTrust, all by descriptor, and holds the file
  // open to be started from.
  std::function<WeighedProgram(const std::string& host_path)> weigh;
};

// How this host starts the interpreter of a run.
InterpreterHost ThisInterpreterHost();

}  // namespace taviko
