#include "platform/error_output.h"

#include <string>

#include "platform/dos/support.h"

namespace taviko {
namespace {

// DOS handle 2, in code page 437 as the console shows it.
class StandardError final : public Diagnostics {
 public:
  explicit StandardError(std::string_view program) : program_(program) {}
  void Say(std::string_view text) override {
    std::string line = program_;
    line += ": ";
    line += text;
    line += "\r\n";
    dos::WriteHandle(2, line.data(), line.size());
  }

 private:
  std::string program_;
};

}  // namespace

// COMMAND.COM cannot redirect standard error: it is the console, which shows
// the screen unless standard output is redirected.
std::unique_ptr<Diagnostics> OpenErrorOutput(std::string_view program, bool output_is_console) {
  if (output_is_console && dos::HandleIsConsole(2)) return std::make_unique<SilentDiagnostics>();
  return std::make_unique<StandardError>(program);
}

}  // namespace taviko
