/*
 * Turns path text into a drive letter and a stack of components without asking the host; the
 * components are views, so the strings walked must outlive them.
 */
#include "platform/posix/dos_path_walk.h"

#include "base/dos_names.h"

namespace taviko {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::vector<std::string_view> SplitComponents(std::string_view path, bool (*is_separator)(char)) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs one step past the last character, so that the end closes the last part as a separator
  // would.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string JoinHost(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::optional<DosPathWalk> WalkDosPath(std::string_view path, char current_drive,
                                       const std::optional<std::string>& current_directory) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return std::nullopt;
  DosPathWalk walk{current_drive, {}};
  if (path.size() >= 2 && path[1] == ':') {
    // Folded to upper case, so current_drive must come in upper case to match.
    walk.letter = FoldNameByte(path[0]);
    path.remove_prefix(2);
  }
  // A path on another drive starts at that drive's root: D:A.TXT walked from C gives just A.TXT.
  // An empty path gives the current directory itself.
  if ((path.empty() || !IsSeparator(path.front())) && walk.letter == current_drive) {
    if (!current_directory) return std::nullopt;
    walk.components = SplitComponents(*current_directory, IsSeparator);
  }
  for (std::string_view part : SplitComponents(path, IsSeparator)) {
    if (part == ".") continue;
    if (part == "..") {
      if (walk.components.empty()) return std::nullopt;
      walk.components.pop_back();
    } else {
      walk.components.push_back(part);
    }
  }
  return walk;
}

}  // namespace taviko
