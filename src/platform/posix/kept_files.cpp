#include "platform/posix/kept_files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/kept_names.h"
#include "platform/posix/host_directory.h"

namespace taviko {
namespace {

// Renames `from` to `to` unless `to` exists (EEXIST then), atomically where
// the file system allows it; gives 0 or the error.
int MoveNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without RENAME_NOREPLACE: a second link fails where the
  // name exists, and one without links has only the plain rename.
  if (link(from.c_str(), to.c_str()) == 0) {
    if (unlink(from.c_str()) == 0) return 0;
    int error = errno;
    unlink(to.c_str());
    return error;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return errno;
  struct stat status {};
  if (lstat(to.c_str(), &status) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

KeptHostFiles::~KeptHostFiles() { Flush(); }

void KeptHostFiles::Flush() {
  for (const std::string& directory : unflushed_) {
    UniqueFd fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) fsync(fd.get());
  }
  unflushed_.clear();
}

void KeptHostFiles::Hold(const std::string& kept_path, UniqueFd fd) {
  if (fd.valid()) ++locks_;
  held_[kept_path] = std::move(fd);
}

void KeptHostFiles::Release(const std::string& kept_path) {
  auto it = held_.find(kept_path);
  if (it == held_.end()) return;
  if (it->second.valid()) --locks_;
  held_.erase(it);
}

UniqueFd KeptHostFiles::LockedDescriptor(const std::string& path, bool& held) {
  held = false;
  // A link is never followed: what it leads to is no file of this
  // directory's, and a device is not opened at all.
  constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
  UniqueFd fd(open(path.c_str(), O_RDONLY | kFlags));
  if (!fd.valid() && errno == EACCES) fd.Reset(open(path.c_str(), O_WRONLY | kFlags));
  if (!fd.valid()) return fd;
  // Where the system has no locks, nothing counts as held.
  if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    held = true;
    return UniqueFd();
  }
  return fd;
}

KeptHostFiles::Keeping KeptHostFiles::Keep(const std::string& host_path, std::string& kept_path) {
  std::size_t slash = host_path.rfind('/');
  std::string name = host_path.substr(slash + 1);
  kept_path = host_path.substr(0, slash + 1) + KeptHostName(name);
  if (KeptHostName(name).size() > NAME_MAX) return Keeping::kFailed;
  UniqueFd fd;
  if (locks_ < kMaxLocks) {
    bool held = false;
    fd = LockedDescriptor(host_path, held);
    if (held) return Keeping::kHeld;
    if (!fd.valid() && errno == ENOENT) return Keeping::kVanished;
  }
  // A file that cannot be opened (no permission, no descriptor left), and
  // every file past the first kMaxLocks, is kept all the same, without a
  // lock: a program that takes it for a left-over one settles it by the
  // same rule.
  for (int attempt = 0;; ++attempt) {
    int error = MoveNoReplace(host_path, kept_path);
    if (error == 0) {
      Hold(kept_path, std::move(fd));
      return Keeping::kKept;
    }
    bool other_held = false;
    UniqueFd left_over =
        error == EEXIST && attempt == 0 ? LockedDescriptor(kept_path, other_held) : UniqueFd();
    if (left_over.valid()) {
      // Left by a program that was killed, while this file has the name
      // again: its deletion is complete.
      unlink(kept_path.c_str());
      left_over.Reset();
      continue;
    }
    fd.Reset();
    if (error == EEXIST) return Keeping::kHeld;
    if (error == ENOENT) return Keeping::kVanished;
    return IsAccessDenial(error) ? Keeping::kDenied : Keeping::kFailed;
  }
}

PutBackOutcome KeptHostFiles::PutBack(const std::string& kept_path, const std::string& host_path) {
  int error = MoveNoReplace(kept_path, host_path);
  if (error == EEXIST) {
    struct stat status {};
    bool file = stat(host_path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    return file ? PutBackOutcome::kNameTaken : PutBackOutcome::kNameBlocked;
  }
  if (error != 0) {
    struct stat status {};
    bool gone = lstat(kept_path.c_str(), &status) != 0 && errno == ENOENT;
    if (!gone) return PutBackOutcome::kFailed;
  }
  Release(kept_path);
  if (error != 0) return PutBackOutcome::kGone;
  unflushed_.insert(DirectoryOf(host_path));
  return PutBackOutcome::kPutBack;
}

void KeptHostFiles::Remove(const std::string& kept_path) {
  // Removed while still locked, so no other program takes it meanwhile.
  unlink(kept_path.c_str());
  Release(kept_path);
}

std::vector<std::string> KeptHostFiles::TakeLeftOvers(const std::string& host_directory,
                                                      const std::vector<std::string>& kept_names) {
  std::vector<std::string> taken;
  for (const std::string& name : kept_names) {
    std::string path = host_directory + "/" + name;
    if (held_.count(path) != 0) continue;
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    bool held = false;
    UniqueFd fd = LockedDescriptor(path, held);
    if (!fd.valid()) continue;
    Hold(path, std::move(fd));
    taken.push_back(name);
  }
  return taken;
}

std::vector<std::string> KeptHostFiles::OriginalsIn(const std::string& host_directory) const {
  std::vector<std::string> originals;
  for (const auto& [kept_path, fd] : held_) {
    std::size_t slash = kept_path.rfind('/');
    if (slash != std::string::npos && kept_path.compare(0, slash, host_directory) == 0 &&
        slash == host_directory.size())
      originals.push_back(OriginalHostName(std::string_view(kept_path).substr(slash + 1)));
  }
  return originals;
}

std::optional<std::vector<std::string>> KeptNamesInSmallDirectory(
    const std::string& host_directory) {
  constexpr off_t kReadDirectoryBytes = 96 * 1024;
  std::vector<std::string> names;
  UniqueFd directory(open(host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  if (!directory.valid() || fstat(directory.get(), &status) != 0 ||
      status.st_size > kReadDirectoryBytes)
    return std::nullopt;
  ReadDirectoryNames(directory.get(), [&](std::string_view name, unsigned char) {
    if (IsKeptHostName(name)) names.emplace_back(name);
  });
  return names;
}

}  // namespace taviko
