/*
 * Keeps files as pairs of canonical path and content in a vector, searched from the front on each
 * lookup. Paths are made canonical when a file is added and again when one is asked for, so letter
 * case and slash direction do not matter. Opening hands out a stream over a copy of the content.
 * Successful opens are counted and deletions logged, so that tests can inspect them.
 */
#include "platform/memory_file_system.h"

#include <algorithm>

#include "base/dos_names.h"
#include "base/run_error.h"
#include "base/upper_case.h"

namespace taviko {
namespace {

// Changes characters one for one, so "C:/GAMES" becomes "C:\GAMES"; it adds no drive and does not
// resolve "." or "..".
std::string Canonical(const std::string& path) {
  std::string canonical = path;
  for (char& c : canonical) {
    if (c == '/') c = '\\';
    c = RaiseLetter(c);
  }
  return canonical;
}

// "C:\GAMES\A.TXT" gives "C:\GAMES" and "A.TXT", and "C:\A.TXT" gives "C:" and "A.TXT"; the
// separator is in neither part.
std::pair<std::string, std::string> SplitLast(const std::string& path) {
  std::size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// Owns its content, so a file deleted while it is open can still be read to the end.
class MemoryStream final : public ReadStream {
 public:
  explicit MemoryStream(std::string content) : content_(std::move(content)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    // position_ never passes the size, so the subtraction cannot wrap; at the end n is 0, which
    // tells the caller that the data is over.
    std::size_t n = std::min(size, content_.size() - position_);
    std::copy_n(content_.data() + position_, n, buffer);
    position_ += n;
    return n;
  }
  void Close() override {}

 private:
  std::string content_;
  std::size_t position_ = 0;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem(std::string current_directory)
    : current_directory_(std::move(current_directory)) {}

void MemoryFileSystem::AddFile(const std::string& full_path, std::string content, bool read_only,
                               bool hidden, bool system) {
  // Does not look for an existing entry: with the same path added twice, both are listed and
  // lookups find the first.
  files_.emplace_back(Canonical(full_path), File{std::move(content), read_only, hidden, system});
}

bool MemoryFileSystem::Exists(const std::string& full_path) const {
  std::string key = Canonical(full_path);
  return std::any_of(files_.begin(), files_.end(), [&](const auto& f) { return f.first == key; });
}

std::vector<std::string> MemoryFileSystem::Paths() const {
  std::vector<std::string> paths(files_.size());
  std::transform(files_.begin(), files_.end(), paths.begin(),
                 [](const auto& f) { return f.first; });
  return paths;
}

std::unique_ptr<ReadStream> MemoryFileSystem::OpenForReading(const std::string& full_path) {
  std::string key = Canonical(full_path);
  auto it =
      std::find_if(files_.begin(), files_.end(), [&](const auto& f) { return f.first == key; });
  if (it == files_.end()) Raise(ErrorKind::kFileNotFound, "open " + full_path);
  ++open_count_;
  return std::make_unique<MemoryStream>(it->second.content);
}

bool MemoryFileSystem::DriveExists(char letter) {
  return std::find(drives_.begin(), drives_.end(), letter) != drives_.end();
}

std::string MemoryFileSystem::CurrentDirectory(char letter) {
  if (!DriveExists(letter)) Raise(ErrorKind::kDeviceUnavailable, "current directory");
  return letter == 'C' ? current_directory_ : "";
}

std::vector<std::string> MemoryFileSystem::FindFiles(const std::string& full_path) {
  auto [directory, pattern] = SplitLast(Canonical(full_path));
  std::vector<std::string> names;
  for (const auto& f : files_) {
    auto [file_directory, name] = SplitLast(f.first);
    // The directory must be equal, not just a prefix, so files in subdirectories are not listed.
    if (file_directory == directory && !f.second.hidden && !f.second.system &&
        MatchesDosPattern(pattern, name))
      names.push_back(name);
  }
  return names;
}

void MemoryFileSystem::Delete(const std::string& full_path) {
  std::string key = Canonical(full_path);
  auto it =
      std::find_if(files_.begin(), files_.end(), [&](const auto& f) { return f.first == key; });
  if (it == files_.end()) Raise(ErrorKind::kFileNotFound, "delete " + full_path);
  if (it->second.read_only) Raise(ErrorKind::kPathFileAccessError, "delete " + full_path);
  // Reached after both refusals, so a failed deletion leaves the log and the files unchanged.
  delete_log_.push_back(key);
  files_.erase(it);
}

std::optional<std::string> MemoryFileSystem::HostPath(const std::string& full_path) {
  if (!Exists(full_path)) return std::nullopt;
  return Canonical(full_path);
}

}  // namespace taviko
