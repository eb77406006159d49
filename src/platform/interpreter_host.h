#pragma once

#include <string>

namespace taviko {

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
  // has no COMSPEC and no \COMMAND.COM exists on the current drive: the
  // taviko-command beside the running program (POSIX), cmd.exe in the
  // system directory (Windows). Empty when the host cannot tell.
  std::string fallback_path;
};

// The rules of this host.
InterpreterHost HostInterpreter();

}  // namespace taviko
