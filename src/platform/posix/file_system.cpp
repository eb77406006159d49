#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "base/dos_names.h"
#include "base/run_error.h"
#include "platform/kept_names.h"
#include "platform/name_owner.h"
#include "platform/posix/alias_hand_over.h"
#include "platform/posix/dos_view.h"
#include "platform/posix/file_ownership.h"
#include "platform/posix/kept_files.h"
#include "platform/posix/name_holders.h"
#include "platform/posix/support.h"
#include "platform/safe_replace.h"

namespace taviko {
namespace {

class HostFile final : public ReadStream {
 public:
  explicit HostFile(int fd) : fd_(fd) {}
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    ssize_t n;
    do {
      n = read(fd_.get(), buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) Raise(ErrorKind::kDeviceIoError, "read");
    return static_cast<std::size_t>(n);
  }
  void Close() override {
    if (fd_.valid() && !fd_.Close()) Raise(ErrorKind::kDeviceIoError, "close");
  }
  // Asked of the open file only when a run as root weighs its
  // configuration: no fstat for the files that are merely read.
  std::optional<FileOwnership> Ownership() const override {
    return fd_.valid() ? OwnershipOfDescriptor(fd_.get()) : std::nullopt;
  }

 private:
  UniqueFd fd_;
};

// The host file system through the DOS view. A search remembers the entries
// it found, so that deleting them one by one needs no further read of the
// directory.
class HostFileSystem final : public FileSystem {
 public:
  explicit HostFileSystem(DosView view) : view_(std::move(view)) {}

  std::unique_ptr<ReadStream> OpenForReading(const std::string& full_path) override {
    std::optional<DosEntry> entry = view_.Find(full_path);
    if (!entry) {
      Raise(view_.Target(full_path) ? ErrorKind::kFileNotFound : ErrorKind::kPathNotFound,
            "open " + full_path);
    }
    if (entry->is_directory || entry->system) Raise(ErrorKind::kPathFileAccessError, "open");
    int fd = open(entry->host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      int error = errno;
      if (error == EMFILE || error == ENFILE) Raise(ErrorKind::kTooManyFiles, "open");
      if (error == ENOENT) Raise(ErrorKind::kFileNotFound, "open " + full_path);
      Raise(ErrorKind::kPathFileAccessError, "open " + full_path);
    }
    auto file = std::make_unique<HostFile>(fd);
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
      Raise(ErrorKind::kPathFileAccessError, "open " + full_path);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return file;
  }

  char CurrentDrive() override { return view_.CurrentDrive(); }
  bool DriveExists(char letter) override { return view_.DriveExists(letter); }

  std::string CurrentDirectory(char letter) override {
    std::optional<std::string> directory = view_.CurrentDirectory(letter);
    if (!directory) Raise(ErrorKind::kDeviceUnavailable, "current directory");
    return *directory;
  }

  std::vector<std::string> FindFiles(const std::string& full_path) override {
    auto [directory, pattern] = SplitDosPath(full_path);
    found_directory_ = FoldName(directory);
    found_.clear();
    std::vector<std::string> names;
    if (pattern.empty()) return names;
    std::optional<std::vector<DosEntry>> entries = view_.Matching(directory, pattern);
    if (!entries) return names;
    for (DosEntry& entry : *entries) {
      // A symbolic link is an ordinary file as a name, whatever it leads
      // to: it is deleted as a link, never followed.
      if (entry.hidden || (!entry.link && (entry.system || entry.is_directory))) continue;
      names.push_back(entry.dos_name);
      found_.emplace(entry.dos_name, std::move(entry.host_path));
    }
    return names;
  }

  void Delete(const std::string& full_path) override {
    std::string host_path = FoundHostPath(full_path);
    if (host_path.empty()) {
      std::optional<DosEntry> entry = view_.Find(full_path);
      if (!entry || entry->hidden) Raise(ErrorKind::kFileNotFound, "delete " + full_path);
      host_path = entry->host_path;
    }
    struct stat status {};
    if (lstat(host_path.c_str(), &status) != 0) Raise(ErrorKind::kFileNotFound, "delete");
    // Directories, devices, sockets and pipes are never deleted as files;
    // a file without any write permission bit is read-only, also for root.
    // A symbolic link is removed itself, whatever it leads to.
    bool file = S_ISREG(status.st_mode) && (status.st_mode & 0222) != 0;
    if (!file && !S_ISLNK(status.st_mode))
      Raise(ErrorKind::kPathFileAccessError, "delete " + full_path);
    if (unlink(host_path.c_str()) != 0) {
      Raise(IsAccessDenial(errno) ? ErrorKind::kPathFileAccessError : ErrorKind::kFileNotFound,
            "delete " + full_path);
    }
    view_.NoteRemoved(host_path);
    found_.erase(FoldName(SplitDosPath(full_path).second));
  }

  KeepResult Keep(const std::string& full_path) override {
    std::string host_path = FoundHostPath(full_path);
    if (host_path.empty()) {
      std::optional<DosEntry> entry = view_.Find(full_path);
      if (!entry || entry->gone) return {};
      if (entry->hidden) return {KeepResult::Kind::kNotMoved, {}, "it is a hidden file"};
      host_path = entry->host_path;
    }
    found_.erase(FoldName(SplitDosPath(full_path).second));
    struct stat status {};
    if (lstat(host_path.c_str(), &status) != 0) {
      if (errno != ENOENT)
        return {KeepResult::Kind::kNotMoved,
                {},
                std::string("it cannot be looked at: ") + strerror(errno)};
      view_.NoteRemoved(host_path);
      return {};
    }
    // The same refusals as Delete's: a symbolic link is kept itself,
    // whatever it leads to.
    bool file = S_ISREG(status.st_mode) && (status.st_mode & 0222) != 0;
    if (!file && !S_ISLNK(status.st_mode)) return {KeepResult::Kind::kDenied, {}, ""};
    std::string kept_path;
    std::string why;
    switch (kept_.Keep(host_path, kept_path, why)) {
      case KeptHostFiles::Keeping::kKept:
        break;
      case KeptHostFiles::Keeping::kVanished:
        view_.NoteRemoved(host_path);
        return {};
      case KeptHostFiles::Keeping::kDenied:
        return {KeepResult::Kind::kDenied, {}, why};
      case KeptHostFiles::Keeping::kHeld:
      case KeptHostFiles::Keeping::kFailed:
        return {KeepResult::Kind::kNotMoved, {}, why};
    }
    view_.NoteRemoved(host_path);
    holders_.clear();
    KeptFile kept{full_path, kept_path.substr(kept_path.rfind('/') + 1)};
    kept_directories_[KeptKey(kept)] = kept_path.substr(0, kept_path.rfind('/'));
    return {KeepResult::Kind::kKept, kept, ""};
  }

  PutBackResult PutBack(const KeptFile& kept) override {
    // What was set aside for this is free from now on.
    kept_.ReleaseReserve();
    view_.ReleaseHandles();
    std::optional<std::string> directory = KeptDirectory(kept);
    std::string original = OriginalHostName(kept.hidden_name);
    if (!directory) return {PutBackOutcome::kFailed, "its directory cannot be found"};
    if (original.empty()) return {PutBackOutcome::kFailed, "its kept name is not understood"};
    std::string kept_path = *directory + "/" + kept.hidden_name;
    if (std::optional<NameHolders::Holder> holder = HoldersIn(*directory).HolderOf(original)) {
      if (!holder->file())
        return {PutBackOutcome::kNameBlocked,
                "its name holds " + TypeWords(holder->type) + " (" + holder->host_name + ")"};
      PutBackResult proved =
          KeptHostFiles::ProveReplaced(kept_path, *directory + "/" + holder->host_name);
      // Another spelling that is gone by now: the directory is asked again.
      if (proved.outcome != PutBackOutcome::kPutBack) return proved;
      holders_.erase(*directory);
      if (HoldersIn(*directory).HolderOf(original))
        return {PutBackOutcome::kFailed, "its name holds something that comes and goes"};
    }
    std::string host_path = *directory + "/" + original;
    PutBackResult outcome = kept_.PutBack(kept_path, host_path);
    if (outcome.outcome == PutBackOutcome::kPutBack) {
      view_.NoteCreated(host_path);
      HoldersIn(*directory).PutBack(original);
    }
    return outcome;
  }

  void RemoveKept(const KeptFile& kept) override {
    std::optional<std::string> directory = KeptDirectory(kept);
    if (directory) kept_.Remove(*directory + "/" + kept.hidden_name);
  }

  std::vector<KeptFile> LeftOverKept(const std::string& full_path) override {
    std::vector<KeptFile> left_over;
    auto [dos_directory, pattern] = SplitDosPath(full_path);
    std::optional<std::string> directory = view_.HostPath(dos_directory);
    if (!directory) return left_over;
    // A small directory is read once: all its left-over kept files are
    // taken at the first question about it.
    std::vector<std::string> names;
    bool read = small_read_.contains(*directory);
    if (!read) {
      std::optional<std::vector<std::string>> small = KeptNamesInSmallDirectory(*directory);
      read = small.has_value();
      if (read) {
        small_read_.insert(*directory);
        names = std::move(*small);
      }
    }
    // A directory too large to read at little cost is not searched: its
    // left-over kept files wait for a run in a smaller one, and
    // taviko-check lists them.
    for (const std::string& name : kept_.TakeLeftOvers(*directory, names)) {
      std::string original = OriginalHostName(name);
      left_over.push_back({dos_directory + PlainDosName(original).value_or(original), name});
      kept_directories_[KeptKey(left_over.back())] = *directory;
    }
    return left_over;
  }

  bool AnotherRunKeeps(const KeptFile& kept) override {
    std::optional<std::string> directory = KeptDirectory(kept);
    std::optional<std::vector<std::string>> names =
        directory ? KeptNamesInSmallDirectory(*directory) : std::nullopt;
    if (!names) return false;
    std::string original = FoldName(OriginalHostName(kept.hidden_name));
    for (const std::string& name : *names) {
      std::optional<KeptName> other = ParseKeptName(name);
      if (name == kept.hidden_name || !other || FoldName(other->original) != original) continue;
      OwnerState state = JudgeLeftOver(*directory + "/" + name, other->owner);
      if (state != OwnerState::kThisProcess && !IsOwnerGone(state)) return true;
    }
    return false;
  }

  std::vector<LeftBehindFile> LeftBehindIn(const std::string& full_path) override {
    std::vector<LeftBehindFile> listed;
    std::string dos_directory = SplitDosPath(full_path).first;
    std::optional<std::string> directory = view_.HostPath(dos_directory);
    if (!directory) return listed;
    std::int64_t now = SecondsNow();
    for (const LeftBehindName& one : taviko::LeftBehindIn(*directory)) {
      LeftBehindFile file{one.name, one.temporary, "", OwnerWords(one.owner, one.state, now),
                          IsOwnerGone(one.state)};
      if (!one.temporary) {
        std::string original = OriginalHostName(one.name);
        file.kept_from = dos_directory + PlainDosName(original).value_or(original);
      }
      listed.push_back(std::move(file));
    }
    return listed;
  }

  std::optional<std::string> HostPath(const std::string& full_path) override {
    return view_.HostPath(full_path);
  }

  FileEntry Look(const std::string& full_path) override {
    FileEntry look;
    std::optional<DosEntry> entry = view_.Find(full_path);
    if (!entry || entry->gone) return look;
    look.kind = entry->is_directory ? FileEntry::Kind::kDirectory
                : entry->system     ? FileEntry::Kind::kOther
                                    : FileEntry::Kind::kFile;
    look.host_name = entry->host_name;
    look.identity = std::to_string(entry->device) + ":" + std::to_string(entry->inode);
    look.read_only = entry->read_only;
    look.hidden = entry->hidden;
    look.link = entry->link;
    return look;
  }

  WriteOutcome WriteCopy(const std::string& full_directory, const std::string& host_name,
                         const std::vector<std::string>& sources) override {
    std::optional<std::string> directory = view_.HostPath(full_directory);
    if (!directory) return WriteOutcome::kFailed;
    std::vector<std::string> host_sources;
    for (const std::string& source : sources) {
      std::optional<std::string> host_source = view_.HostPath(source);
      if (!host_source) return WriteOutcome::kSourceUnreadable;
      host_sources.push_back(*host_source);
    }
    // The copy's own descriptors come on top of none of the view's.
    view_.ReleaseHandles();
    WriteOutcome outcome = ReplaceSafely(*directory, host_name, host_sources);
    if (outcome == WriteOutcome::kDone) view_.NoteCreated(*directory + "/" + host_name);
    return outcome;
  }

  void HandOverTo(std::vector<std::string>& environment) override {
    std::string prefix = std::string(kHandedAliasesName) + "=";
    std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(prefix); });
    std::string handed = view_.HandOver();
    // The process the environment is for changes directories: what was
    // found of the names of kept files is asked again afterwards.
    holders_.clear();
    if (!handed.empty()) environment.push_back(prefix + handed);
  }

 private:
  static std::string KeptKey(const KeptFile& kept) {
    return FoldName(SplitDosPath(kept.full_path).first) + '\0' + kept.hidden_name;
  }
  // The host directory of a kept file, as it was known when it was kept
  // (no descriptor needed to find it again), else through the view.
  std::optional<std::string> KeptDirectory(const KeptFile& kept) {
    auto it = kept_directories_.find(KeptKey(kept));
    if (it != kept_directories_.end()) return it->second;
    return view_.HostPath(SplitDosPath(kept.full_path).first);
  }

  // What holds the names of the files kept in a host directory, asked
  // afresh once after each keeping (and what the view read of it let go).
  NameHolders& HoldersIn(const std::string& directory) {
    // One directory's at a time: each holds a descriptor.
    if (!holders_.contains(directory)) holders_.clear();
    std::unique_ptr<NameHolders>& holders = holders_[directory];
    if (!holders) {
      view_.Forget(directory);
      holders = std::make_unique<NameHolders>(directory, kept_.OriginalsIn(directory));
    }
    return *holders;
  }

  // The host path of a file that the last search found, "" if it is none.
  std::string FoundHostPath(const std::string& full_path) const {
    auto [directory, name] = SplitDosPath(full_path);
    if (found_.empty() || FoldName(directory) != found_directory_) return "";
    auto it = found_.find(FoldName(name));
    return it == found_.end() ? "" : it->second;
  }

  DosView view_;
  KeptHostFiles kept_;
  // What holds the names of kept files, by host directory, as PutBack found
  // it since the last Keep or start of another process.
  std::map<std::string, std::unique_ptr<NameHolders>> holders_;
  // The host directory of each kept file (KeptKey).
  std::map<std::string, std::string> kept_directories_;
  // Host directories whose left-over kept files were read whole.
  std::set<std::string> small_read_;
  std::string found_directory_;
  std::unordered_map<std::string, std::string> found_;  // 8.3 name -> host path
};

}  // namespace

std::unique_ptr<FileSystem> OpenHostFileSystem(DosView view) {
  return std::make_unique<HostFileSystem>(std::move(view));
}

std::unique_ptr<FileSystem> OpenHostFileSystem() {
  return OpenHostFileSystem(DosView::FromEnvironment());
}

}  // namespace taviko
