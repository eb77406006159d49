/*
 * Forms kept names by prepending kKeptPrefix and recovers the original by cutting it off again.
 */
#include "platform/kept_names.h"

#include "base/text.h"

namespace taviko {

std::string KeptHostName(std::string_view host_name) { return JoinParts({kKeptPrefix, host_name}); }

bool IsKeptHostName(std::string_view host_name) {
  // The bare prefix is refused, as nothing would remain of the original name.
  return host_name.size() > kKeptPrefix.size() && host_name.starts_with(kKeptPrefix);
}

std::string OriginalHostName(std::string_view kept_name) {
  if (!IsKeptHostName(kept_name)) return "";
  return std::string(kept_name.substr(kKeptPrefix.size()));
}

}  // namespace taviko
