/*
 * Opens the channel for error messages. Each message is built into a line with the program's name
 * and a CR LF end and written straight to the standard error handle; a silent object takes its
 * place where there is no handle to write to or the text would land on the screen.
 */
#include "platform/error_output.h"

#include <string>

#include "platform/win32/support.h"

namespace taviko {
namespace {

class StandardError final : public Diagnostics {
 public:
  StandardError(std::string_view program, HANDLE handle) : program_(program), handle_(handle) {}
  void Say(std::string_view text) override {
    std::string line = ErrorOutputLine(program_, text, "\r\n");
    DWORD written = 0;
    WriteFile(handle_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }

 private:
  std::string program_;
  HANDLE handle_;
};

}  // namespace

// A console as standard error is the console that shows the screen.
std::unique_ptr<Diagnostics> OpenErrorOutput(std::string_view program, bool output_is_console) {
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  bool console =
      handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
  // Error output sent to a file or pipe is kept even while the screen is on a console.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || (output_is_console && console))
    return std::make_unique<SilentDiagnostics>();
  return std::make_unique<StandardError>(program, handle);
}

}  // namespace taviko
