#include "platform/safe_replace.h"

#include <algorithm>

#include "base/text.h"

namespace taviko {

std::string TemporaryName(const NameOwner& owner, std::string_view random) {
  return JoinParts({kReplacementTemporaryPrefix, OwnerPart(owner, random)});
}

bool IsReplacementTemporary(std::string_view host_name) {
  constexpr std::size_t kUniqueLength = 6;
  if (!host_name.starts_with(kReplacementTemporaryPrefix)) return false;
  std::string_view unique = host_name.substr(kReplacementTemporaryPrefix.size());
  if (ParseOwnerPart(unique)) return true;
  return unique.size() == kUniqueLength && std::all_of(unique.begin(), unique.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

std::optional<NameOwner> TemporaryOwner(std::string_view host_name) {
  if (!host_name.starts_with(kReplacementTemporaryPrefix)) return std::nullopt;
  return ParseOwnerPart(host_name.substr(kReplacementTemporaryPrefix.size()));
}

}  // namespace taviko
