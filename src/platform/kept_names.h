#pragma once

#include <string>
#include <string_view>

namespace taviko {

// A file that a deletion keeps aside (KeptFile) is named ".taviko-kept-"
// and its own host name, in its own directory: hidden (a dot name, and on
// Windows the hidden attribute), and the name it came from can be read back
// from it by a later program.
inline constexpr std::string_view kKeptPrefix = ".taviko-kept-";

// The hidden name that `host_name` is kept under.
std::string KeptHostName(std::string_view host_name);

// Whether a host name is that of a kept file. Such files are no part of the
// DOS view.
bool IsKeptHostName(std::string_view host_name);

// The host name a kept file came from; "" when it is no kept file's name.
std::string OriginalHostName(std::string_view kept_name);

}  // namespace taviko
