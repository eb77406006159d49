// A stand-in child for the Windows tests. With TAVIKO_RECORD set it writes
// its command tail, a line feed and the value of TAVIKO_RECORD_EXTRA to the
// file that TAVIKO_RECORD names. With TAVIKO_STAND_IN set it acts as an
// interpreter on the console: "rows" writes two rows for a tail holding GIF
// and one row otherwise; "bottom" writes on the last row of the window for
// a tail holding GIF.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace {

void Send(std::string_view text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

int Record(const char* record, const std::string& tail) {
  std::FILE* file = std::fopen(record, "wb");
  if (file == nullptr) return 3;
  const char* extra = std::getenv("TAVIKO_RECORD_EXTRA");
  std::fprintf(file, "%s\n%s", tail.c_str(), extra != nullptr ? extra : "(none)");
  std::fclose(file);
  return 0;
}

int StandIn(std::string_view mode, const std::string& tail) {
  bool gif = tail.find("GIF") != std::string::npos;
  if (mode == "rows") {
    Send(gif ? "first row of output\r\nsecond row, longer than the next\r\n" : "next\r\n");
  } else if (mode == "bottom" && gif) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output, &info)) return 4;
    SetConsoleCursorPosition(output, COORD{info.srWindow.Left, info.srWindow.Bottom});
    Send("bottom");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tail = taviko::CommandTail(argc, argv);
  if (const char* record = std::getenv("TAVIKO_RECORD")) return Record(record, tail);
  if (const char* mode = std::getenv("TAVIKO_STAND_IN")) return StandIn(mode, tail);
  return 2;
}
