#include "platform/byte_sink.h"

#include <signal.h>
#include <unistd.h>

#include <string>

#include "platform/posix/terminal.h"

namespace taviko {
namespace {

constexpr std::size_t kBlockSize = 4096;

void IgnoreBrokenPipe(int) {}

// Standard output, written in blocks. A reader that has gone away makes the
// writes fail (they are then dropped) instead of ending the process; the
// handler is a function, not "ignore", so that child programs still get
// the default.
class StandardOutput final : public ByteSink {
 public:
  StandardOutput() {
    buffer_.reserve(kBlockSize);
    struct sigaction action {};
    action.sa_handler = IgnoreBrokenPipe;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, &previous_);
  }
  ~StandardOutput() override {
    Flush();
    sigaction(SIGPIPE, &previous_, nullptr);
  }
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // Never allocates: what does not fit in the room taken at the start is
  // written at once.
  void Write(std::string_view bytes) override {
    if (buffer_.size() + bytes.size() > buffer_.capacity()) Flush();
    if (bytes.size() >= buffer_.capacity()) {
      WriteAll(STDOUT_FILENO, bytes);
      return;
    }
    buffer_.append(bytes);
  }
  void Flush() override {
    WriteAll(STDOUT_FILENO, buffer_);  // a failed or short write is ignored
    buffer_.clear();
  }

 private:
  std::string buffer_;
  struct sigaction previous_ {};
};

}  // namespace

std::unique_ptr<ByteSink> OpenStandardOutput() { return std::make_unique<StandardOutput>(); }

}  // namespace taviko
