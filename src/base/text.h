#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace taviko {

// Texts are byte strings in code page 437 of at most this many bytes.
inline constexpr std::size_t kMaxTextLength = 32767;

// Joins the parts byte for byte. Raises kStringTooLong when the result would
// be longer than kMaxTextLength.
std::string JoinText(std::initializer_list<std::string_view> parts);

// Joins the parts byte for byte, whatever their length: for the lines that
// tell what happened, which no text limit applies to. Fails only for memory.
std::string JoinParts(std::initializer_list<std::string_view> parts);

}  // namespace taviko
