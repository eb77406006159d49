#include <windows.h>

#include <string>

#include "platform/byte_sink.h"

namespace taviko {
namespace {

constexpr std::size_t kBlockSize = 4096;

// Standard output, written in blocks. A failed or short write drops the
// rest of the block: a reader that has gone away or a full disk does not
// stop the run.
class StandardOutput final : public ByteSink {
 public:
  ~StandardOutput() override { Flush(); }

  void Write(std::string_view bytes) override {
    buffer_.append(bytes);
    if (buffer_.size() >= kBlockSize) Flush();
  }
  void Flush() override {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    std::size_t sent = 0;
    while (output != nullptr && output != INVALID_HANDLE_VALUE && sent < buffer_.size()) {
      DWORD written = 0;
      auto size = static_cast<DWORD>(buffer_.size() - sent);
      if (!WriteFile(output, buffer_.data() + sent, size, &written, nullptr) || written == 0) break;
      sent += written;
    }
    buffer_.clear();
  }

 private:
  std::string buffer_;
};

}  // namespace

std::unique_ptr<ByteSink> OpenStandardOutput() { return std::make_unique<StandardOutput>(); }

}  // namespace taviko
