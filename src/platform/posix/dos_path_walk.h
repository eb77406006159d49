#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taviko {

// The parts of `path` between the separators that `is_separator` names;
// empty parts (doubled or trailing separators) are left out.
std::vector<std::string_view> SplitComponents(std::string_view path, bool (*is_separator)(char));

// `directory` and `name` joined by one slash.
std::string JoinHost(const std::string& directory, std::string_view name);

// A DOS path walked as DOS walks it: the drive it is on and its components
// from that drive's root.
struct DosPathWalk {
  char letter;  // upper case
  std::vector<std::string_view> components;
};

// Walks `path` ("C:\A\..\B", "B\C", "\A") from `current_drive` and its
// `current_directory` (DOS form without drive and leading backslash): a
// path without a drive is on the current one, a relative path on the
// current drive starts from its current directory, "." is dropped and
// ".." takes one component back. The components view `path` and
// `current_directory`. nullopt for a path that starts with two separators,
// a ".." above the root, and a relative path on the current drive when
// `current_directory` is nullopt. Whether the drive exists is not asked.
std::optional<DosPathWalk> WalkDosPath(std::string_view path, char current_drive,
                                       const std::optional<std::string>& current_directory);

}  // namespace taviko
