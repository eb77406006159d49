#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/process_launcher.h"
#include "screen/text_screen.h"

namespace taviko {

inline constexpr std::size_t kMaxCommandLength = 124;
inline constexpr std::string_view kDefaultInterpreter = "\\COMMAND.COM";

// The interpreter's path as the environment gives it: the rest of the first
// string that begins with exactly "COMSPEC=", else kDefaultInterpreter.
std::string InterpreterPath(const std::vector<std::string>& environment);

// Runs command lines through the program named by COMSPEC ("/C " and the
// line as its one argument), handing the screen over around each.
class CommandInterpreter {
 public:
  CommandInterpreter(ProcessLauncher& launcher, FileSystem& file_system,
                     const std::vector<std::string>& environment, TextScreen& screen);

  // Runs one command line and waits for the interpreter; its exit status
  // does not matter. Raises kIllegalFunctionCall, before anything starts and
  // before the screen is handed over, for a line longer than
  // kMaxCommandLength, for an empty line (an interpreter given nothing to do
  // would wait for the keyboard), and for an interpreter path that names no
  // existing file. Raises kOutOfMemory when the program cannot be started
  // for lack of memory, kIllegalFunctionCall when it cannot be started for
  // any other reason; the screen has been handed over and taken back then.
  //
  // A path that begins with "/" is a host path and is used as it stands;
  // any other is a DOS path, made full and looked up through the DOS view.
  void Run(const std::string& command_line);

 private:
  std::string HostInterpreterPath() const;

  ProcessLauncher& launcher_;
  FileSystem& file_system_;
  const std::vector<std::string>& environment_;
  TextScreen& screen_;
};

}  // namespace taviko
