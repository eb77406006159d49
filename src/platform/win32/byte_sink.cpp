#include "platform/byte_sink.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace taviko {
namespace {

constexpr std::size_t kBlockSize = 4096;

// Standard output, written in blocks. A failed or short write drops the
// rest of the block: a reader that has gone away or a full disk does not
// stop the run.
class StandardOutput final : public ByteSink {
 public:
  StandardOutput() { buffer_.reserve(kBlockSize); }
  ~StandardOutput() override { Flush(); }

  // Never allocates: what does not fit in the room taken at the start is
  // written at once.
  void Write(std::string_view bytes) override {
    if (buffer_.size() + bytes.size() > buffer_.capacity()) Flush();
    if (bytes.size() >= buffer_.capacity()) {
      Send(bytes);
      return;
    }
    buffer_.append(bytes);
  }
  void Flush() override {
    Send(buffer_);
    buffer_.clear();
  }

 private:
  static void Send(std::string_view bytes) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    std::size_t sent = 0;
    while (output != nullptr && output != INVALID_HANDLE_VALUE && sent < bytes.size()) {
      DWORD written = 0;
      auto size = static_cast<DWORD>(bytes.size() - sent);
      if (!WriteFile(output, bytes.data() + sent, size, &written, nullptr) || written == 0) break;
      sent += written;
    }
  }

  std::string buffer_;
};

}  // namespace

std::unique_ptr<ByteSink> OpenStandardOutput() { return std::make_unique<StandardOutput>(); }

}  // namespace taviko
