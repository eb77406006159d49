#pragma once

#include <string>
#include <vector>

namespace taviko {

// The process's environment strings ("NAME=value"), in their order.
std::vector<std::string> EnvironmentStrings();

// The text that follows the program's name on the command line. On POSIX
// the arguments joined with one blank.
std::string CommandTail(int argc, char** argv);

}  // namespace taviko
