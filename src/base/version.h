#pragma once

#include <string_view>

// The build gives every program the project's version.
#ifndef TAVIKO_VERSION
#define TAVIKO_VERSION "unknown"
#endif

namespace taviko {

inline constexpr std::string_view kVersion = TAVIKO_VERSION;

}  // namespace taviko
