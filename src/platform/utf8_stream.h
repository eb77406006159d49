#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_sink.h"

namespace taviko {

// Whether the environment strings ask for a UTF-8 stream: the first string
// that begins with "TAVIKO_CHARSET=" has the value UTF-8 (or UTF8, in any
// letter case). Any other value, or none, keeps the stream in code page 437.
bool WantsUtf8Stream(const std::vector<std::string>& environment);

// Turns a code page 437 stream into UTF-8 text with LF line ends, piece by
// piece: each byte from 80h up becomes the UTF-8 form of its glyph, a
// carriage return right before a line feed is dropped, and every other
// byte below 80h (text, control bytes, a lone carriage return) is kept. A
// carriage return at the end of a piece is held until the next byte shows
// what it is. Never fails but for memory.
class Utf8LineTranslator {
 public:
  // The UTF-8 text of `bytes`, appended to `out`.
  void Translate(std::string_view bytes, std::string& out);
  // A carriage return still held, for the end of the stream.
  std::string_view Rest() const { return held_return_ ? "\r" : ""; }

 private:
  bool held_return_ = false;
};

// A sink that writes what it is given through a Utf8LineTranslator to
// `target`. Flush flushes `target`; a carriage return held at the end is
// written when the sink is destroyed.
std::unique_ptr<ByteSink> Cp437ToUtf8Sink(std::unique_ptr<ByteSink> target);

}  // namespace taviko
