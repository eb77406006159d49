/*
 * Gathers standard output in a string and sends it once 4096 bytes or more are waiting, on Flush,
 * or on destruction.
 */
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/byte_sink.h"

namespace taviko {
namespace {

class StandardOutput final : public ByteSink {
 public:
  ~StandardOutput() override { Flush(); }
  void Write(std::string_view bytes) override {
    buffer_.append(bytes);
    if (buffer_.size() >= 4096) Flush();
  }
  void Flush() override {
    std::size_t sent = 0;
    while (sent < buffer_.size()) {
      ssize_t n = write(STDOUT_FILENO, buffer_.data() + sent, buffer_.size() - sent);
      // Interrupted before any byte went out, so the same range is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // a failed or short write is ignored
      sent += static_cast<std::size_t>(n);
    }
    // Also reached after a break, so unsent bytes are dropped, not repeated later.
    buffer_.clear();
  }

 private:
  std::string buffer_;
};

}  // namespace

std::unique_ptr<ByteSink> OpenStandardOutput() { return std::make_unique<StandardOutput>(); }

}  // namespace taviko
