/*
 * Keeps a map from folded path to node, plus a list of file keys in the order they were first
 * stored, which is the order Matches reports. FullPath turns what a user wrote into a rooted path
 * on drive C. Matches, Look, Find and Write fold their paths through Upper again, so callers need
 * not pass the exact key. Write joins the content of stored files into one node, unless a preset
 * outcome tells it to refuse.
 */
#include "command/memory_copy_files.h"

#include "base/run_error.h"
#include "base/upper_case.h"

namespace taviko {
namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    c = RaiseLetter(c);
    // Host paths come with forward slashes and keys hold backslashes, so one fold serves both:
    // "ART/logo1.gif" becomes "ART\LOGO1.GIF".
    if (c == '/') c = '\\';
  }
  return upper;
}

std::string Directory(const std::string& full_path) {
  // The root keeps its backslash, as its key does: "C:\LOGO.GIF" gives "C:\", while
  // "C:\ART\LOGO.GIF" gives "C:\ART".
  std::size_t slash = full_path.rfind('\\');
  return slash <= 2 ? full_path.substr(0, 3) : full_path.substr(0, slash);
}

// Whole-name matching of * (any run) and ? (one character), going back only
// to the last * seen, so that a pattern of many stars stays quick.
bool NameMatches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // The star first takes nothing; `resume` marks where its run ends so far.
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more character and the rest is tried again: "*AB" on
      // "AAB" fails at the second A, restarts there and matches.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

MemoryCopyFiles::MemoryCopyFiles() {
  nodes_["C:\\"] = Node{true, "", "", false};
  AddDirectory("WORK");
}

void MemoryCopyFiles::AddFile(const std::string& host_path, std::string content, bool read_only) {
  std::string key = "C:\\" + Upper(host_path);
  std::size_t slash = host_path.rfind('/');
  std::string host_name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  // Has to come before the assignment below, which creates the entry. Adding a path again replaces
  // its node but keeps its place in the listing.
  if (!nodes_.count(key)) order_.push_back(key);
  nodes_[key] = Node{false, host_name, std::move(content), read_only};
}

void MemoryCopyFiles::AddDirectory(const std::string& host_path) {
  nodes_["C:\\" + Upper(host_path)] = Node{true, host_path, "", false};
}

const MemoryCopyFiles::Node* MemoryCopyFiles::Find(const std::string& full_path) const {
  auto it = nodes_.find(Upper(full_path));
  return it == nodes_.end() ? nullptr : &it->second;
}

NormalisedName MemoryCopyFiles::FullPath(std::string_view written) {
  std::string upper = Upper(written);
  if (upper.size() >= 2 && upper[1] == ':') {
    if (upper[0] != 'C') Raise(ErrorKind::kDeviceUnavailable, "drive");
    upper = upper.substr(2);
  }
  if (upper.find_first_of("|<>+") != std::string::npos) Raise(ErrorKind::kBadFileName, "name");
  // A path without a leading backslash is relative, even after a drive: "C:LOGO.GIF" ends as
  // "C:\WORK\LOGO.GIF".
  if (upper.empty() || upper[0] != '\\') upper = "\\WORK\\" + upper;
  std::size_t last = upper.rfind('\\');
  // Only the last component counts as a wildcard. There is a backslash by now, so `last` is a real
  // position.
  bool wildcard = upper.find_first_of("*?", last) != std::string::npos;
  return {"C:" + upper, wildcard};
}

std::vector<std::string> MemoryCopyFiles::Matches(const std::string& full_path) {
  std::string key = Upper(full_path);
  std::string directory = Directory(key);
  std::string pattern = key.substr(key.rfind('\\') + 1);
  std::vector<std::string> names;
  for (const std::string& path : order_) {
    const Node& node = nodes_.at(path);
    std::string name = path.substr(path.rfind('\\') + 1);
    // A name without an extension is also tried with a bare dot, so that "*." and "README." both
    // find README.
    std::string matched = name.find('.') == std::string::npos ? name + "." : name;
    std::string dotted = pattern == "*.*" ? "*" : pattern;
    if (!node.directory && Directory(path) == directory &&
        (NameMatches(dotted, name) || NameMatches(dotted, matched)))
      names.push_back(name);
  }
  return names;
}

FileEntry MemoryCopyFiles::Look(const std::string& full_path) {
  FileEntry entry;
  std::string key = Upper(full_path);
  // Directories are stored without a trailing backslash, except the root, whose three characters
  // must stay whole.
  if (key.size() > 3 && key.back() == '\\') key.pop_back();
  auto it = nodes_.find(key);
  if (it == nodes_.end()) return entry;
  entry.kind = it->second.directory ? FileEntry::Kind::kDirectory : FileEntry::Kind::kFile;
  entry.host_name = it->second.host_name;
  // The folded key, so two spellings of one path get the same identity.
  entry.identity = key;
  entry.read_only = it->second.read_only;
  entry.hidden = !entry.host_name.empty() && entry.host_name.front() == '.';
  return entry;
}

WriteOutcome MemoryCopyFiles::Write(const std::string& full_directory, const std::string& host_name,
                                    const std::vector<std::string>& sources) {
  // Counted before the preset outcome is looked at, so refused writes count too.
  ++writes_;
  if (outcome_ != WriteOutcome::kDone) return outcome_;
  std::string content;
  // All content is gathered before the target changes, so a target that is also a source still
  // gives its old bytes. A source that is not stored makes at() throw.
  for (const std::string& source : sources) content += nodes_.at(Upper(source)).content;
  std::string key = Upper(full_directory);
  // `full_directory` must not be empty. The root already ends in a backslash, "C:\WORK" does not.
  if (key.back() != '\\') key += '\\';
  key += Upper(host_name);
  if (!nodes_.count(key)) order_.push_back(key);
  nodes_[key] = Node{false, host_name, std::move(content), false};
  return WriteOutcome::kDone;
}

}  // namespace taviko
