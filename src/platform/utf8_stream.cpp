/*
 * Puts a converter from code page 437 to UTF-8 in front of another byte sink, and decides from the
 * environment strings whether a stream asks for one. Each write is translated into a reused string
 * and passed on at once. The only state that matters between writes is a carriage return whose
 * next byte has not been seen; a flush does not release it.
 */
#include "platform/utf8_stream.h"

#include <string_view>

#include "base/cp437.h"
#include "base/upper_case.h"

namespace taviko {
namespace {

constexpr std::string_view kCharsetPrefix = "TAVIKO_CHARSET=";

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (RaiseLetter(a[i]) != RaiseLetter(b[i])) return false;
  return true;
}

class Utf8Sink final : public ByteSink {
 public:
  explicit Utf8Sink(std::unique_ptr<ByteSink> target) : target_(std::move(target)) {}
  ~Utf8Sink() override {
    if (translator_.Rest().empty()) return;
    try {
      target_->Write(translator_.Rest());
      target_->Flush();
    } catch (...) {
      // The stream's last byte is lost with the stream.
    }
  }
  Utf8Sink(const Utf8Sink&) = delete;
  Utf8Sink& operator=(const Utf8Sink&) = delete;

  void Write(std::string_view bytes) override {
    translated_.clear();
    translator_.Translate(bytes, translated_);
    // A piece that is a lone carriage return translates to nothing yet, and the target then gets
    // no write.
    if (!translated_.empty()) target_->Write(translated_);
  }
  void Flush() override { target_->Flush(); }

 private:
  std::unique_ptr<ByteSink> target_;
  Utf8LineTranslator translator_;
  std::string translated_;
};

}  // namespace

void Utf8LineTranslator::Translate(std::string_view bytes, std::string& out) {
  for (char byte : bytes) {
    // In "\r\r\n" the second return releases the first and is held in its place; the line feed
    // then drops it, which leaves "\r\n".
    if (held_return_ && byte != '\n') out += '\r';
    held_return_ = byte == '\r';
    if (held_return_) continue;
    auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      out += byte;
    } else {
      AppendGlyphUtf8(out, code);
    }
  }
}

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
