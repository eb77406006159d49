#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace taviko {

inline constexpr std::size_t kMaxPathLength = 129;

struct NormalisedName {
  std::string path;           // "C:\GAMES\TAVIKO.CFG"
  bool has_wildcard = false;  // the last component holds * or ?
};

// Makes a name into a full path by the 8.3 naming rules, with the drive and
// current directory from `file_system`. Raises kBadFileName for a forbidden
// character or a breach of the component rules, kDeviceUnavailable for an
// unknown drive.
NormalisedName NormaliseFileName(std::string_view name, FileSystem& file_system);

}  // namespace taviko
