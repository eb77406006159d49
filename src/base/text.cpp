/*
 * Joins pieces of text into one string, with or without a length limit; the limited join adds up
 * the sizes first and leaves the copying to the other.
 */
#include "base/text.h"

#include <numeric>

#include "base/run_error.h"

namespace taviko {

std::string JoinText(std::initializer_list<std::string_view> parts) {
  std::size_t length =
      std::accumulate(parts.begin(), parts.end(), std::size_t{0},
                      [](std::size_t sum, std::string_view part) { return sum + part.size(); });
  // Checked before joining, so an overlong text is never built. Exactly 32767 bytes still pass.
  if (length > kMaxTextLength) Raise(ErrorKind::kStringTooLong, "joining a text");
  return JoinParts(parts);
}

std::string JoinParts(std::initializer_list<std::string_view> parts) {
  std::size_t length = 0;
  for (std::string_view part : parts) length += part.size();
  std::string joined;
  joined.reserve(length);
  for (std::string_view part : parts) joined.append(part);
  return joined;
}

}  // namespace taviko
