#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace taviko {

struct LineOutcome {
  int status = 0;     // 0: done; 1: the command failed or is unknown
  bool exit = false;  // the line was EXIT
};

// Carries out one command line: COPY, EXIT, or nothing for an empty line;
// any other command is "Bad command or file name". Appends what it writes,
// with CR LF line ends, to `output`.
LineOutcome ExecuteLine(std::string_view line, FileSystem& files, std::string& output);

}  // namespace taviko
