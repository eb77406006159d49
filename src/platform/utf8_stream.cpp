#include "platform/utf8_stream.h"

#include <string_view>

#include "base/cp437.h"

namespace taviko {
namespace {

constexpr std::string_view kCharsetPrefix = "TAVIKO_CHARSET=";

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 'a' + 'A') : b[i];
    if (x != y) return false;
  }
  return true;
}

class Utf8Sink final : public ByteSink {
 public:
  explicit Utf8Sink(std::unique_ptr<ByteSink> target) : target_(std::move(target)) {}

  void Write(std::string_view bytes) override {
    translated_.clear();
    for (char byte : bytes) {
      auto code = static_cast<unsigned char>(byte);
      if (code < 0x80) {
        translated_ += byte;
      } else {
        AppendGlyphUtf8(translated_, code);
      }
    }
    target_->Write(translated_);
  }
  void Flush() override { target_->Flush(); }

 private:
  std::unique_ptr<ByteSink> target_;
  std::string translated_;
};

}  // namespace

bool WantsUtf8Stream(const std::vector<std::string>& environment) {
  for (const std::string& entry : environment) {
    if (!entry.starts_with(kCharsetPrefix)) continue;
    std::string_view value = std::string_view(entry).substr(kCharsetPrefix.size());
    return SameIgnoringAsciiCase(value, "UTF-8") || SameIgnoringAsciiCase(value, "UTF8");
  }
  return false;
}

std::unique_ptr<ByteSink> Cp437ToUtf8Sink(std::unique_ptr<ByteSink> target) {
  return std::make_unique<Utf8Sink>(std::move(target));
}

}  // namespace taviko
