#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/byte_sink.h"

namespace taviko {

// Whether the environment strings ask for a UTF-8 stream: the first string
// that begins with "TAVIKO_CHARSET=" has the value UTF-8 (or UTF8, in any
// letter case). Any other value, or none, keeps the stream in code page 437.
bool WantsUtf8Stream(const std::vector<std::string>& environment);

// A sink that passes the bytes below 80h (text, control bytes, line ends)
// to `target` as they are and writes each byte from 80h up as the UTF-8
// form of its code page 437 glyph. Flush flushes `target`.
std::unique_ptr<ByteSink> Cp437ToUtf8Sink(std::unique_ptr<ByteSink> target);

}  // namespace taviko
