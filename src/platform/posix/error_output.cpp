/*
 * Opens the output for diagnostics: a writer to standard error, or a silent one when the console's
 * screen is on that same terminal and the text would land in the middle of it.
 */
#include "platform/error_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace taviko {
namespace {

// Whether standard error is the terminal that standard output shows the
// screen on.
bool ErrorIsScreenTerminal() {
  if (isatty(STDERR_FILENO) != 1) return false;
  struct stat error_status {
  }, output_status{};
  // When either descriptor cannot be examined, the two count as the same terminal, which favours
  // silence.
  if (fstat(STDERR_FILENO, &error_status) != 0 || fstat(STDOUT_FILENO, &output_status) != 0)
    return true;
  return error_status.st_rdev == output_status.st_rdev;
}

class StandardError final : public Diagnostics {
 public:
  explicit StandardError(std::string_view program) : program_(program) {}
  void Say(std::string_view text) override {
    std::string line = ErrorOutputLine(program_, text, "\n");
    std::size_t done = 0;
    while (done < line.size()) {
      // A write may take only part of the line, so the loop goes on from what is done; errors
      // other than EINTR drop the rest.
      ssize_t n = write(STDERR_FILENO, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

 private:
  std::string program_;
};

}  // namespace

std::unique_ptr<Diagnostics> OpenErrorOutput(std::string_view program, bool output_is_console) {
  if (output_is_console && ErrorIsScreenTerminal()) return std::make_unique<SilentDiagnostics>();
  return std::make_unique<StandardError>(program);
}

}  // namespace taviko
