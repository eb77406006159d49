#include "platform/posix/kept_files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/kept_names.h"
#include "platform/name_owner.h"
#include "platform/posix/host_cause.h"
#include "platform/posix/host_directory.h"
#include "platform/posix/name_holders.h"
#include "platform/safe_replace.h"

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

KeptHostFiles::KeptHostFiles(std::function<std::string()> random_part)
    : random_part_(random_part ? std::move(random_part) : RandomNamePart) {}

KeptHostFiles::~KeptHostFiles() { Flush(); }

void KeptHostFiles::Flush() {
  for (const std::string& directory : unflushed_) {
    UniqueFd fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) fsync(fd.get());
  }
  unflushed_.clear();
}

bool KeptHostFiles::Reserve() {
  // A put-back needs a descriptor for the directory, and besides it one
  // for reading it or two that prove a name holds another file.
  constexpr std::size_t kPutBackDescriptors = 3;
  while (reserve_.size() < kPutBackDescriptors) {
    UniqueFd spare(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0));
    if (!spare.valid() && errno == EBADF) spare.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!spare.valid()) return false;
    reserve_.push_back(std::move(spare));
  }
  return true;
}

namespace {

bool Present(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// What holds a name, in the words of a put-back's line.
std::string Holding(const std::string& what) { return "its name holds " + what; }

// Opens a name to be weighed: never through a link, never waiting on a
// FIFO, a device never opened at all (lstat tells it first; errno is 0
// then).
UniqueFd OpenToWeigh(const std::string& path, struct stat& status) {
  if (lstat(path.c_str(), &status) != 0) return UniqueFd();
  if (!S_ISREG(status.st_mode)) {
    errno = 0;
    return UniqueFd();
  }
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd fd(open(path.c_str(), O_RDONLY | kFlags));
  if (!fd.valid() && errno == EACCES) fd.Reset(open(path.c_str(), O_WRONLY | kFlags));
  if (fd.valid() && fstat(fd.get(), &status) != 0) fd.Reset();
  return fd;
}

// The words of a refused move: the cause in the run's own words where the
// host told one (a server out of reach, a file in use, ...), else the
// system's text.
std::string Refusal(int error) {
  HostCause cause = CauseOfErrno(error);
  if (cause != HostCause::kNone)
    return std::string("the system refused the move: ") + std::string(HostCauseText(cause));
  return std::string("the system refused the move: ") + strerror(error);
}

}  // namespace

KeptHostFiles::Keeping KeptHostFiles::Keep(const std::string& host_path, std::string& kept_path,
                                           std::string& why) {
  std::size_t slash = host_path.rfind('/');
  std::string name = KeptHostName(host_path.substr(slash + 1), ThisProcessOwner(), random_part_());
  kept_path = host_path.substr(0, slash + 1) + name;
  if (name.size() > NAME_MAX) {
    why = "its kept name would be too long";
    return Keeping::kFailed;
  }
  // Set aside again after each settle step that used what was set aside.
  if (!Reserve()) {
    reserve_.clear();
    why = "too few file descriptors are free to put it back later";
    return Keeping::kHeld;
  }
  // The live file is never opened or locked: a network file system may
  // refuse to rename a file that is open.
  int error = MoveNoReplace(host_path, kept_path);
  if (error == 0) {
    held_.insert(kept_path);
    return Keeping::kKept;
  }
  // After a move that failed, the names are looked at: the move may have
  // happened all the same (an answer lost on the way).
  bool live = Present(host_path);
  bool kept = Present(kept_path);
  if (!live && kept) {
    held_.insert(kept_path);
    return Keeping::kKept;
  }
  // The move's ENOENT is the server's word: a file system that caches
  // names (sshfs, GlusterFS) may still show one that another node moved.
  if (error == ENOENT) return Keeping::kVanished;
  if (error == EEXIST) {
    why = "its kept name " + name + " is taken";
    return Keeping::kHeld;
  }
  why = Refusal(error);
  if (!live) why += "; its name is empty now";
  return IsAccessDenial(error) ? Keeping::kDenied : Keeping::kFailed;
}

PutBackResult KeptHostFiles::ProveReplaced(const std::string& kept_path,
                                           const std::string& host_path) {
  struct stat named {};
  UniqueFd live = OpenToWeigh(host_path, named);
  if (!live.valid()) {
    if (errno == ENOENT) return {PutBackOutcome::kPutBack, ""};
    if (errno == 0)
      return {PutBackOutcome::kNameBlocked, Holding(TypeWords(named.st_mode & S_IFMT))};
    return {PutBackOutcome::kFailed,
            std::string("what holds its name cannot be opened: ") + strerror(errno)};
  }
  // The kept file, under this run's own name, is weighed without opening
  // it: it is removed next, and a file system that closes a file after the
  // close returns (FUSE) would still hold it open for the server then (an
  // SMB server defers the removal of an open file until its last close).
  struct stat kept {};
  if (lstat(kept_path.c_str(), &kept) != 0) {
    if (errno == ENOENT) return {PutBackOutcome::kGone, ""};
    return {PutBackOutcome::kFailed, "the kept file cannot be weighed to compare it"};
  }
  if (named.st_dev == kept.st_dev && named.st_ino == kept.st_ino)
    return {PutBackOutcome::kNameBlocked, Holding("the kept file itself (a second link)")};
  return {PutBackOutcome::kNameTaken, ""};
}

PutBackResult KeptHostFiles::PutBack(const std::string& kept_path, const std::string& host_path) {
  int error = MoveNoReplace(kept_path, host_path);
  if (error == EEXIST) {
    // The name is weighed afresh: an EEXIST alone proves nothing.
    PutBackResult proved = ProveReplaced(kept_path, host_path);
    if (proved.outcome != PutBackOutcome::kPutBack) {
      if (proved.outcome == PutBackOutcome::kGone) held_.erase(kept_path);
      return proved;
    }
    error = MoveNoReplace(kept_path, host_path);
    if (error == EEXIST)
      return {PutBackOutcome::kFailed, "its name is said to be taken, and holds nothing"};
  }
  if (error != 0) {
    bool kept = Present(kept_path);
    if (kept) {
      std::string why = Refusal(error);
      if (!Present(host_path)) why += "; its name is still empty";
      return {PutBackOutcome::kFailed, why};
    }
  }
  held_.erase(kept_path);
  if (error != 0) return {PutBackOutcome::kGone, ""};
  unflushed_.insert(DirectoryOf(host_path));
  return {PutBackOutcome::kPutBack, ""};
}

void KeptHostFiles::Remove(const std::string& kept_path) {
  unlink(kept_path.c_str());
  held_.erase(kept_path);
}

OwnerState JudgeLeftOver(const std::string& path, const std::optional<NameOwner>& owner) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return OwnerState::kRunning;
  return JudgeOwnerHere(owner, static_cast<std::int64_t>(status.st_ctime));
}

std::vector<std::string> KeptHostFiles::TakeLeftOvers(const std::string& host_directory,
                                                      const std::vector<std::string>& kept_names) {
  std::vector<std::string> taken;
  for (const std::string& name : kept_names) {
    std::string path = host_directory + "/" + name;
    std::optional<KeptName> parsed = ParseKeptName(name);
    if (!parsed || held_.count(path) != 0) continue;
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (!IsOwnerGone(JudgeOwnerHere(parsed->owner, static_cast<std::int64_t>(status.st_ctime))))
      continue;
    held_.insert(path);
    taken.push_back(name);
  }
  return taken;
}

std::vector<std::string> KeptHostFiles::OriginalsIn(const std::string& host_directory) const {
  std::vector<std::string> originals;
  for (const std::string& kept_path : held_) {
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

std::vector<LeftBehindName> LeftBehindIn(const std::string& host_directory) {
  std::vector<LeftBehindName> found;
  UniqueFd directory(open(host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) return found;
  ReadDirectoryNames(directory.get(), [&](std::string_view name, unsigned char) {
    if (std::optional<KeptName> kept = ParseKeptName(name))
      found.push_back({std::string(name), false, kept->owner, OwnerState::kRunning});
    else if (IsReplacementTemporary(name))
      found.push_back({std::string(name), true, TemporaryOwner(name), OwnerState::kRunning});
  });
  for (LeftBehindName& one : found)
    one.state = JudgeLeftOver(host_directory + "/" + one.name, one.owner);
  return found;
}

}  // namespace taviko
