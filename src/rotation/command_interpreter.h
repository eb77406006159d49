#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/process_launcher.h"
#include "screen/text_screen.h"

namespace taviko {

inline constexpr std::size_t kMaxCommandLength = 124;

// Runs command lines through the program named by COMSPEC ("/C " and the
// line as its one argument), handing the screen over around each.
class CommandInterpreter {
 public:
  CommandInterpreter(ProcessLauncher& launcher, FileSystem& file_system,
                     const std::vector<std::string>& environment, TextScreen& screen);

  // Runs one command line and waits for the interpreter. Raises
  // kIllegalFunctionCall for a line longer than kMaxCommandLength (nothing
  // starts) or an interpreter that cannot be started, kOutOfMemory when it
  // cannot be started for lack of memory.
  void Run(const std::string& command_line);

 private:
  ProcessLauncher& launcher_;
  FileSystem& file_system_;
  const std::vector<std::string>& environment_;
  TextScreen& screen_;
};

}  // namespace taviko
