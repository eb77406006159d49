#pragma once

#include <functional>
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
};

// How this host starts the interpreter of a run.
InterpreterHost ThisInterpreterHost();

}  // namespace taviko
