#include "platform/file_names.h"

#include <vector>

#include "base/dos_names.h"
#include "base/run_error.h"
#include "base/text.h"
#include "base/upper_case.h"

namespace taviko {
namespace {

constexpr std::size_t kNamePartLength = 8;
constexpr std::size_t kExtensionLength = 3;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

[[noreturn]] void BadName(std::string_view name) {
  Raise(ErrorKind::kBadFileName, JoinParts({"file name ", name}));
}

// One component of the path, with the separator written after it (0 for
// the last one).
struct Component {
  std::string text;
  char separator = 0;
  bool wildcard = false;
};

// Applies the character and component rules to one component other than
// "." and "..".
Component MakeComponent(std::string_view raw, char separator, std::string_view name) {
  Component component{"", separator, false};
  // An empty component stands for a doubled or trailing separator, which the path keeps; it has no
  // first character to test.
  if (raw.empty()) return component;
  if (raw.front() == ' ' || raw.front() == '.') BadName(name);
  bool in_extension = false;
  std::size_t name_length = 0;
  std::size_t extension_length = 0;
  for (char raw_c : raw) {
    char c = RaiseLetter(raw_c);
    if (IsForbiddenNameByte(static_cast<unsigned char>(c))) BadName(name);
    if (c == '*' || c == '?') component.wildcard = true;
    if (c == '.') {
      if (in_extension) BadName(name);
      in_extension = true;
      component.text += c;
      continue;
    }
    if (!in_extension) {
      if (name_length < kNamePartLength) {
        component.text += c;
        ++name_length;
        continue;
      }
      // The ninth name character opens the extension and goes on to be its first: "MY CFG OLD"
      // gives "MY CFG O.LD". A dot written later is then the second one, so "ABCDEFGHI.CFG" is
      // refused.
      in_extension = true;
      component.text += '.';
    }
    // Surplus characters are dropped only after the checks above, so "ABC.DEF<" still fails.
    if (extension_length < kExtensionLength) {
      component.text += c;
      ++extension_length;
    }
  }
  return component;
}

// The text after the drive, starting with a separator: the name as written
// when it starts at the root, else behind the drive's current directory.
std::string Rooted(std::string_view rest, char drive, FileSystem& file_system) {
  if (!rest.empty() && IsSeparator(rest.front())) return std::string(rest);
  std::string directory;
  try {
    directory = file_system.CurrentDirectory(drive);
  } catch (const RunError&) {
    Raise(ErrorKind::kDeviceUnavailable,
          JoinParts({"current directory of ", std::string_view(&drive, 1), ":"}));
  }
  // At the root the directory is empty and this lone backslash already ends in a separator, so no
  // second one is added.
  std::string rooted = "\\" + directory;
  if (!IsSeparator(rooted.back())) rooted += '\\';
  rooted += rest;
  return rooted;
}

// The components of a path after its drive, if any ("C:\A\B\" gives A, B).
std::vector<std::string> Components(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (!IsSeparator(c)) {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// The aliases AssignDosNames can give `host_name` in a directory, N from 1
// up to `most`; none when the name is a plain 8.3 name.
std::vector<std::string> PossibleAliases(const std::string& host_name, unsigned most) {
  if (PlainDosName(host_name)) return {};
  std::vector<std::string> aliases;
  for (unsigned number = 1; number <= most; ++number) {
    std::string alias = AliasWithNumber(host_name, number);
    if (!alias.empty()) aliases.push_back(alias);
  }
  return aliases;
}

}  // namespace

NormalisedName NormaliseFileName(std::string_view name, FileSystem& file_system) {
  // Kept for the error messages, since trimming and taking off the drive change `name`.
  const std::string_view original = name;
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);

  std::string path;
  std::string rest;
  // A name that starts with two separators keeps them: the empty component
  // between them belongs to its root, which no ".." may climb above.
  std::size_t root_components = 0;
  if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) {
    rest = std::string(name);
    root_components = 1;
  } else {
    char drive = file_system.CurrentDrive();
    if (name.size() >= 2 && name[1] == ':') {
      drive = RaiseLetter(name[0]);
      name.remove_prefix(2);
    }
    if (!file_system.DriveExists(drive))
      Raise(ErrorKind::kDeviceUnavailable, JoinParts({"drive ", std::string_view(&drive, 1), ":"}));
    path = {drive, ':'};
    rest = Rooted(name, drive, file_system);
  }

  path += rest.front();
  std::vector<Component> components;
  // Starts behind the separator already put into the path. A trailing separator leaves one last
  // empty component, stored with separator 0.
  for (std::size_t start = 1;;) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view raw = std::string_view(rest).substr(start, end - start);
    char separator = end < rest.size() ? rest[end] : 0;
    if (raw == "..") {
      if (components.size() <= root_components) BadName(original);
      // The component goes together with its own separator, so "C:\A\B\..\..\X" becomes "C:\X".
      components.pop_back();
    } else if (raw != ".") {
      components.push_back(MakeComponent(raw, separator, original));
    }
    if (end == rest.size()) break;
    start = end + 1;
  }

  bool wildcard = false;
  for (const Component& component : components) {
    path += component.text;
    if (component.separator != 0) path += component.separator;
    // Overwritten on each round, so the last component decides: "A*\B.CFG" gives false.
    wildcard = component.separator == 0 && component.wildcard;
  }
  if (path.size() > kMaxPathLength) BadName(original);
  return NormalisedName{path, wildcard};
}

std::optional<LongNamedFile> FindLongNamedFile(const std::string& dos_directory,
                                               std::string_view written_name,
                                               FileSystem& file_system) {
  std::string wanted = RaiseLetters(written_name);
  if (wanted.empty() || PlainDosName(written_name) == wanted) return std::nullopt;
  try {
    for (const std::string& dos_name : file_system.FindFiles(dos_directory + "*.*")) {
      std::optional<std::string> host = file_system.HostPath(dos_directory + dos_name);
      if (!host) continue;
      std::string host_name = host->substr(host->find_last_of("\\/") + 1);
      // The whole host name is compared, not the alias, and the first match in directory order is
      // returned.
      if (RaiseLetters(host_name) == wanted) return LongNamedFile{host_name, dos_name};
    }
  } catch (const RunError&) {
    // A directory that cannot be listed holds nothing to name.
  }
  return std::nullopt;
}

std::optional<LongNamedDirectory> FindLongNamedDirectory(const std::string& written,
                                                         const std::string& dos_directory,
                                                         FileSystem& files) {
  std::string written_directory = written.substr(0, written.find_last_of("\\/:") + 1);
  std::vector<std::string> as_written = Components(written_directory);
  std::vector<std::string> dos = Components(dos_directory);
  for (const std::string& part : as_written)
    if (part == "." || part == "..") return std::nullopt;
  if (as_written.size() > dos.size() || dos_directory.size() < 3) return std::nullopt;
  char separator = dos_directory[2];
  std::string parent = dos_directory.substr(0, 3);  // "C:\"
  std::size_t first_written = dos.size() - as_written.size();
  for (std::size_t i = 0; i < dos.size(); ++i) {
    std::string path = parent + dos[i];
    if (files.Look(path).kind == FileEntry::Kind::kDirectory) {
      parent = path + separator;
      continue;
    }
    if (i < first_written) return std::nullopt;
    const std::string& name = as_written[i - first_written];
    for (const std::string& alias : PossibleAliases(name, 99)) {
      FileEntry entry = files.Look(parent + alias);
      if (entry.kind == FileEntry::Kind::kDirectory &&
          RaiseLetters(entry.host_name) == RaiseLetters(name))
        return LongNamedDirectory{entry.host_name, alias};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace taviko
