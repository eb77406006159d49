/*
 * Joins pieces of text into one string, adding up their lengths first so that an over-long result
 * is refused before anything is allocated.
 */
#include "run/text.h"

#include "run/run_error.h"

namespace taviko {

std::string JoinText(std::initializer_list<std::string_view> parts) {
  std::size_t length = 0;
  for (std::string_view part : parts) length += part.size();
  if (length > kMaxTextLength) Raise(ErrorKind::kStringTooLong, "joining a text");
  std::string joined;
  joined.reserve(length);
  for (std::string_view part : parts) joined.append(part);
  return joined;
}

}  // namespace taviko
