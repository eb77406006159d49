#include "platform/byte_sink.h"

#include <string>

#include "platform/dos/support.h"

namespace taviko {
namespace {

constexpr std::size_t kBlockSize = 4096;

// Standard output (DOS handle 1), written in blocks by int 21h AH=40h.
class StandardOutput final : public ByteSink {
 public:
  StandardOutput() = default;
  ~StandardOutput() override { Flush(); }
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  void Write(std::string_view bytes) override {
    buffer_.append(bytes);
    if (buffer_.size() >= kBlockSize) Flush();
  }

  // A failed or short write is ignored.
  void Flush() override {
    if (buffer_.empty()) return;
    dos::WriteHandle(1, buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  std::string buffer_;
};

}  // namespace

std::unique_ptr<ByteSink> OpenStandardOutput() { return std::make_unique<StandardOutput>(); }

}  // namespace taviko
