/*
 * Keeps a DOS file system in plain vectors, so that tests can prepare files, run code against them
 * and read back what it did. Paths pass through Canonical before they are compared, and lookups
 * are linear searches that take the first match. Keep moves a file from files_ to kept_, PutBack
 * moves it back to files_, and RemoveKept drops it for good. Both lists hold their elements by
 * value, so a pointer from Find or FindFile lasts only until files_ next changes.
 */
#include "testing/memory_file_system.h"

#include <algorithm>

#include "base/dos_names.h"
#include "base/run_error.h"
#include "base/upper_case.h"

namespace taviko {
namespace {

// Makes two spellings of one path compare equal: "c:/games/a.txt" becomes "C:\GAMES\A.TXT". It
// neither resolves "." and ".." nor drops a separator at the end.
std::string Canonical(const std::string& path) {
  std::string canonical = path;
  for (char& c : canonical) {
    if (c == '/') c = '\\';
    c = RaiseLetter(c);
  }
  return canonical;
}

// Splits at the last backslash and drops it: "C:\GAMES\A.TXT" gives "C:\GAMES" and "A.TXT". A
// slash does not count as a separator here, so paths are made canonical first where both kinds may
// occur.
std::pair<std::string, std::string> SplitLast(const std::string& path) {
  std::size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// Holds its own copy of the content and the ownership, so deleting, overwriting or reassigning the
// file does not disturb a stream that is already open.
class MemoryStream final : public ReadStream {
 public:
  MemoryStream(std::string content, std::optional<FileOwnership> ownership)
      : content_(std::move(content)), ownership_(std::move(ownership)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    // position_ never passes the end, so the subtraction cannot wrap; at the end n is 0, which
    // tells the reader that nothing is left.
    std::size_t n = std::min(size, content_.size() - position_);
    std::copy_n(content_.data() + position_, n, buffer);
    position_ += n;
    return n;
  }
  void Close() override {}
  std::optional<FileOwnership> Ownership() const override { return ownership_; }

 private:
  std::string content_;
  std::optional<FileOwnership> ownership_;
  std::size_t position_ = 0;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem(std::string current_directory)
    : current_directory_(std::move(current_directory)) {}

void MemoryFileSystem::AddFile(const std::string& full_path, std::string content, bool read_only,
                               bool hidden, bool system) {
  // Taken from the path as written, before Canonical raises its letters. "C:/games/Taviko.cfg" has
  // no backslash and comes back whole, so the part up to the last slash is cut off next.
  std::string host_name = SplitLast(full_path).second;
  if (std::size_t slash = host_name.rfind('/'); slash != std::string::npos)
    host_name.erase(0, slash + 1);
  // Nothing looks for an earlier file of the same path: a second one is listed as well, but
  // lookups go on finding the first.
  files_.emplace_back(Canonical(full_path), File{std::move(content), read_only, hidden, system,
                                                 std::move(host_name), std::nullopt});
}

void MemoryFileSystem::AddDirectory(const std::string& full_path) {
  // Give the path without a separator at its end, since IsDirectory compares it with keys that
  // have none.
  directories_.push_back(Canonical(full_path));
}

bool MemoryFileSystem::Exists(const std::string& full_path) const {
  return Find(full_path) != nullptr;
}

const MemoryFileSystem::File* MemoryFileSystem::Find(const std::string& full_path) const {
  std::string key = Canonical(full_path);
  auto it =
      std::find_if(files_.begin(), files_.end(), [&](const auto& f) { return f.first == key; });
  return it == files_.end() ? nullptr : &it->second;
}

MemoryFileSystem::File* MemoryFileSystem::FindFile(const std::string& key) {
  // Shares the one search with the const Find; the cast is sound because this object is not const
  // here.
  return const_cast<File*>(static_cast<const MemoryFileSystem*>(this)->Find(key));
}

// `key` canonical, without a separator at its end: "C:" is the root.
bool MemoryFileSystem::IsDirectory(const std::string& key) const {
  // A root needs no entry in directories_: it exists when its drive does.
  if (key.size() == 2 && key[1] == ':')
    return std::find(drives_.begin(), drives_.end(), key[0]) != drives_.end();
  if (std::find(directories_.begin(), directories_.end(), key) != directories_.end()) return true;
  // The added backslash keeps "C:\GAME" from passing as a directory just because "C:\GAMES\A.TXT"
  // exists.
  return std::any_of(files_.begin(), files_.end(),
                     [&](const auto& f) { return f.first.starts_with(key + "\\"); });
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
  // Counts successful opens; one that raises kFileNotFound leaves the count as it was.
  ++open_count_;
  return std::make_unique<MemoryStream>(it->second.content, it->second.ownership);
}

void MemoryFileSystem::SetOwnership(const std::string& full_path, FileOwnership ownership) {
  if (File* file = FindFile(Canonical(full_path))) file->ownership = std::move(ownership);
}

bool MemoryFileSystem::DriveExists(char letter) {
  return std::find(drives_.begin(), drives_.end(), letter) != drives_.end();
}

std::string MemoryFileSystem::CurrentDirectory(char letter) {
  if (!DriveExists(letter)) Raise(ErrorKind::kDeviceUnavailable, "current directory");
  // Drive C alone has a current directory of its own; any other drive that exists stands at its
  // root.
  return letter == 'C' ? current_directory_ : "";
}

std::vector<std::string> MemoryFileSystem::FindFiles(const std::string& full_path) {
  auto [directory, pattern] = SplitLast(Canonical(full_path));
  std::vector<std::string> names;
  for (const auto& f : files_) {
    auto [file_directory, name] = SplitLast(f.first);
    // The directory must match exactly, so files in deeper directories are left out, and the
    // pattern sees the last component alone.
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
  // Logged after both checks, so a refused deletion leaves no trace.
  delete_log_.push_back(key);
  files_.erase(it);
}

void MemoryFileSystem::RefuseKeep(const std::string& full_path, std::string why) {
  keep_refused_[Canonical(full_path)] = std::move(why);
}

// Kept files are named as on POSIX hosts, in a list of their own.
KeepResult MemoryFileSystem::Keep(const std::string& full_path) {
  std::string key = Canonical(full_path);
  auto it =
      std::find_if(files_.begin(), files_.end(), [&](const auto& f) { return f.first == key; });
  if (it == files_.end()) return {};
  if (it->second.read_only) return {KeepResult::Kind::kDenied, {}, ""};
  if (auto refused = keep_refused_.find(key); refused != keep_refused_.end())
    return {KeepResult::Kind::kNotMoved, {}, refused->second};
  // The hidden name keeps the letter case of the host name: "Save.dat" is kept as
  // ".taviko-kept-Save.dat".
  KeptFile kept{key, ".taviko-kept-" + it->second.host_name};
  // Happens when a file was kept, made anew under the same name and is now to be kept again while
  // the first is still in kept_.
  if (std::any_of(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.kept == kept; }))
    return {KeepResult::Kind::kNotMoved, {}, "its kept name is taken"};
  delete_log_.push_back(key);
  kept_.push_back({kept, std::move(it->second), true});
  files_.erase(it);
  return {KeepResult::Kind::kKept, kept, ""};
}

std::vector<MemoryFileSystem::Kept>::iterator MemoryFileSystem::FindKept(const KeptFile& kept) {
  // The path may come in any spelling, but the hidden name must match to the letter.
  KeptFile canonical{Canonical(kept.full_path), kept.hidden_name};
  return std::find_if(kept_.begin(), kept_.end(),
                      [&](const Kept& k) { return k.kept == canonical; });
}

PutBackResult MemoryFileSystem::PutBack(const KeptFile& kept) {
  auto it = FindKept(kept);
  if (it == kept_.end()) return {PutBackOutcome::kGone, ""};
  // Tested after the search, so a file that is no longer kept is reported as kGone even when
  // put-backs are set to fail.
  if (put_back_fails_) return {PutBackOutcome::kFailed, "the system refused the move"};
  if (const File* file = Find(it->kept.full_path)) {
    if (file->system) return {PutBackOutcome::kNameBlocked, "its name holds a device"};
    return {PutBackOutcome::kNameTaken, ""};
  }
  if (IsDirectory(it->kept.full_path))
    return {PutBackOutcome::kNameBlocked, "its name holds a directory"};
  // The file goes to the end of files_, so it may be listed later than before it was kept. Its
  // entry in delete_log_ stays.
  files_.emplace_back(it->kept.full_path, std::move(it->file));
  kept_.erase(it);
  return {PutBackOutcome::kPutBack, ""};
}

void MemoryFileSystem::RemoveKept(const KeptFile& kept) {
  auto it = FindKept(kept);
  if (it != kept_.end()) kept_.erase(it);
}

std::vector<KeptFile> MemoryFileSystem::LeftOverKept(const std::string& full_path) {
  std::string directory = SplitLast(Canonical(full_path)).first;
  std::vector<KeptFile> left_over;
  for (Kept& k : kept_) {
    if (k.held || SplitLast(k.kept.full_path).first != directory) continue;
    // Claims the file for the caller, so that a second call does not hand it out again.
    k.held = true;
    left_over.push_back(k.kept);
  }
  return left_over;
}

void MemoryFileSystem::AddLeftOverKept(const std::string& full_path, std::string content) {
  std::string key = Canonical(full_path);
  std::string host_name = SplitLast(full_path).second;
  kept_.push_back({{key, ".taviko-kept-" + host_name},
                   File{std::move(content), false, false, false, host_name, std::nullopt},
                   false});
}

std::vector<std::string> MemoryFileSystem::KeptPaths() const {
  std::vector<std::string> paths;
  for (const Kept& k : kept_) paths.push_back(k.kept.full_path);
  return paths;
}

std::optional<std::string> MemoryFileSystem::HostPath(const std::string& full_path) {
  // Exists knows files alone, so a directory has no host path here.
  if (!Exists(full_path)) return std::nullopt;
  return Canonical(full_path);
}

FileEntry MemoryFileSystem::Look(const std::string& full_path) {
  std::string key = Canonical(full_path);
  // Turns "C:\" into "C:", the form in which IsDirectory knows a root.
  if (!key.empty() && key.back() == '\\') key.pop_back();
  FileEntry entry;
  if (const File* file = Find(key)) {
    entry.kind = file->system ? FileEntry::Kind::kOther : FileEntry::Kind::kFile;
    entry.host_name = file->host_name;
    entry.read_only = file->read_only;
    entry.hidden = file->hidden;
  } else if (IsDirectory(key)) {
    entry.kind = FileEntry::Kind::kDirectory;
    entry.host_name = SplitLast(key).second;
  } else {
    return entry;
  }
  entry.identity = key;
  return entry;
}

WriteOutcome MemoryFileSystem::WriteCopy(const std::string& full_directory,
                                         const std::string& host_name,
                                         const std::vector<std::string>& sources) {
  // Recorded before anything can fail, so refused copies show up in the log too.
  write_log_.push_back({full_directory, host_name, sources});
  if (write_outcome_ != WriteOutcome::kDone) return write_outcome_;
  // All sources are read before the target is touched. A target may therefore be one of its own
  // sources: copying A and B onto A joins the old A with B, and an unreadable source changes
  // nothing.
  std::string content;
  for (const std::string& source : sources) {
    const File* file = Find(source);
    if (!file) return WriteOutcome::kSourceUnreadable;
    content += file->content;
  }
  std::string directory = Canonical(full_directory);
  if (!directory.empty() && directory.back() == '\\') directory.pop_back();
  if (!IsDirectory(directory)) return WriteOutcome::kFailed;
  std::string key = directory + "\\" + Canonical(host_name);
  File* target = FindFile(key);
  if (target && (target->read_only || target->system)) return WriteOutcome::kAccessDenied;
  if (!target) {
    files_.emplace_back(key, File{});
    // The new element may have moved the whole vector, so the pointer is taken after the
    // insertion.
    target = &files_.back().second;
  }
  // An existing target keeps its place in the listing and its hidden flag, but takes the letter
  // case of the new host name.
  target->content = std::move(content);
  target->host_name = host_name;
  return WriteOutcome::kDone;
}

}  // namespace taviko
