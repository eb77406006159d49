#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace taviko {

// An alias that one process has resolved and hands to the processes it
// starts, so that they need not read and number the directory again: in
// the host directory `directory` the 8.3 form `form` (one with a ~) names
// the entry `host_name`, which was the file (device, inode), while that
// directory is (directory_device, directory_inode) and its entries last
// changed at `directory_changed` (its change time in nanoseconds).
struct HandedAlias {
  std::string directory;
  std::string form;
  std::string host_name;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  unsigned long long directory_device = 0;
  unsigned long long directory_inode = 0;
  unsigned long long directory_changed = 0;
  bool operator==(const HandedAlias&) const = default;
};

// The name of the environment string that carries them.
inline constexpr std::string_view kHandedAliasesName = "TAVIKO_ALIASES";

// The aliases as the value of one environment string: fields separated by
// tabs, entries by line feeds, and %, tab and line feed in a field written
// as %25, %09 and %0A.
std::string EncodeHandedAliases(const std::vector<HandedAlias>& aliases);
// The aliases of such a value; entries that are not well formed are left
// out (never raises).
std::vector<HandedAlias> DecodeHandedAliases(std::string_view text);

}  // namespace taviko
