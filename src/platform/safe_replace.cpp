/*
 * Tells temporary names by prefix and tail alone: .taviko-copy-aZ09bc matches, a tail of five
 * characters does not.
 */
#include "platform/safe_replace.h"

#include <algorithm>

namespace taviko {

bool IsReplacementTemporary(std::string_view host_name) {
  constexpr std::size_t kUniqueLength = 6;
  if (!host_name.starts_with(kReplacementTemporaryPrefix)) return false;
  std::string_view unique = host_name.substr(kReplacementTemporaryPrefix.size());
  return unique.size() == kUniqueLength && std::all_of(unique.begin(), unique.end(), [](char c) {
           // Plain ASCII ranges, so the locale has no say.
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

}  // namespace taviko
