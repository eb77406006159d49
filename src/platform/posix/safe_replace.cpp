#include "platform/safe_replace.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/name_owner.h"
#include "platform/posix/host_directory.h"
#include "platform/posix/support.h"

namespace taviko {
namespace {

// The temporary file of the replacement under way, for the signal handler.
char g_temporary_path[PATH_MAX + 32];
volatile sig_atomic_t g_temporary_active = 0;

void RemoveTemporary() {
  if (g_temporary_active) unlink(g_temporary_path);
}

// The signals whose handler removes the temporary file.
constexpr int kCleanedUpSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

WriteOutcome FromWriteError(int error) {
  if (error == ENOSPC || error == EFBIG || error == EDQUOT) return WriteOutcome::kNoSpace;
  if (IsAccessDenial(error)) return WriteOutcome::kAccessDenied;
  if (error == EMFILE || error == ENFILE) return WriteOutcome::kTooManyFiles;
  return WriteOutcome::kFailed;
}

// Removes one temporary file of another program's if its owner is
// provably gone (a killed copy left it); never a file that is no regular
// file, nor one that changed between the look and the removal.
void RemoveIfOwnerGone(int directory, const std::string& name) {
  struct stat named {};
  if (fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
    return;
  if (!IsOwnerGone(JudgeOwnerHere(TemporaryOwner(name), static_cast<std::int64_t>(named.st_ctime))))
    return;
  unlinkat(directory, name.c_str(), 0);
}

// Names are tried until one is free; only so many.
constexpr unsigned kNameTries = 64;

// The temporary file, removed when it goes out of scope unless committed.
// Where the file system can make a file without a name (O_TMPFILE) it has
// none until it is complete, so a kill leaves nothing behind; elsewhere it
// is made under a name that carries its owner. It is closed before it is
// renamed.
class Temporary {
 public:
  Temporary(int directory, const std::string& directory_path)
      : directory_(directory), directory_path_(directory_path) {
    if (directory_path.size() + 1 + NAME_MAX >= sizeof g_temporary_path) {
      error_ = ENAMETOOLONG;
      return;
    }
    fd_.Reset(openat(directory_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd_.get() >= 0) return;
    if (errno == EMFILE || errno == ENFILE || errno == ENOSPC || errno == EDQUOT ||
        IsAccessDenial(errno)) {
      error_ = errno;
      return;
    }
    for (unsigned tries = 0; tries < kNameTries && fd_.get() < 0 && error_ == 0; ++tries)
      TryCreate(TemporaryName(ThisProcessOwner(), RandomNamePart()));
    if (fd_.get() < 0 && error_ == 0) error_ = EEXIST;
  }
  ~Temporary() {
    HeldSignals hold(kCleanedUpSignals);
    fd_.Reset();  // closed before it is removed
    if (g_temporary_active) {
      unlinkat(directory_, name_.c_str(), 0);
      g_temporary_active = 0;
    }
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  int error() const { return error_; }
  int fd() const { return fd_.get(); }
  // Gives the finished file its name (an unnamed one is linked first),
  // closes it, and renames it onto `target` (replacing whatever has that
  // name, a symbolic link as a link); tells the handler it is gone. The
  // error number of a failure; `target_gone` then says whether the target's
  // name is empty now.
  int Commit(const std::string& target, bool& target_gone);

 private:
  // Notes the name for the signal handler (signals held).
  void NoteName(const std::string& name) {
    name_ = name;
    std::string path = directory_path_ + "/" + name;
    std::memcpy(g_temporary_path, path.c_str(), path.size() + 1);
  }

  // Creates the file under a name; a name that is taken is passed over
  // (fd_ stays invalid), any other failure sets error_.
  void TryCreate(const std::string& name) {
    HeldSignals hold(kCleanedUpSignals);
    UniqueFd created(
        openat(directory_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (created.get() < 0) {
      if (errno != EEXIST) error_ = errno;
      return;
    }
    NoteName(name);
    g_temporary_active = 1;
    fd_ = std::move(created);
  }

  // Gives the unnamed file a name in the directory; the error number of a
  // failure.
  int LinkUnnamed() {
    for (unsigned tries = 0; tries < kNameTries; ++tries) {
      std::string name = TemporaryName(ThisProcessOwner(), RandomNamePart());
      HeldSignals hold(kCleanedUpSignals);
      int linked = linkat(fd_.get(), "", directory_, name.c_str(), AT_EMPTY_PATH);
      if (linked != 0 && (errno == ENOENT || errno == EPERM)) {
        // Without the right to link by descriptor, through its /proc name.
        std::string by_path = "/proc/self/fd/" + std::to_string(fd_.get());
        linked = linkat(AT_FDCWD, by_path.c_str(), directory_, name.c_str(), AT_SYMLINK_FOLLOW);
      }
      if (linked == 0) {
        NoteName(name);
        g_temporary_active = 1;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  int directory_;
  std::string directory_path_;
  UniqueFd fd_;
  std::string name_;  // empty while the file has no name
  int error_ = 0;
};

// Left-over files (of a replacement that was killed while its file had a
// name) are looked for in the whole directory where it is small enough to
// be read at little cost (its size on the host says so).
void RemoveStaleTemporaries(int directory) {
  constexpr off_t kReadDirectoryBytes = 96 * 1024;
  struct stat status {};
  if (fstat(directory, &status) != 0 || status.st_size > kReadDirectoryBytes) return;
  // Through the process's one read of the directory (the DOS view's).
  std::vector<std::string> names;
  ReadDirectoryNames(directory, [&](std::string_view name, unsigned char) {
    if (IsReplacementTemporary(name)) names.emplace_back(name);
  });
  for (const std::string& name : names) RemoveIfOwnerGone(directory, name);
}

bool WriteAll(int fd, const char* bytes, std::size_t size, int& error) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Appends the rest of one source to the temporary file by read and write.
WriteOutcome CopyByReading(int from, int to) {
  static char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return WriteOutcome::kSourceUnreadable;
    if (n == 0) return WriteOutcome::kDone;
    int error = 0;
    if (!WriteAll(to, buffer, static_cast<std::size_t>(n), error)) return FromWriteError(error);
  }
}

// Appends one source to the temporary file, inside the kernel where it
// copies between the two files; from where it refuses (another file system,
// a file it cannot tell the size of, an error to be told apart as a read or
// a write error) by read and write.
WriteOutcome CopyInto(int from, int to) {
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  for (bool first = true;; first = false) {
    ssize_t n = copy_file_range(from, nullptr, to, nullptr, kChunk, 0);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT))
      return WriteOutcome::kNoSpace;
    // A first answer of 0 may be a file that only reads show the bytes of.
    if (n < 0 || first) return CopyByReading(from, to);
    return WriteOutcome::kDone;
  }
}

// Whether the name `name` in the directory may be written over: nothing
// has it, or a symbolic link, a FIFO or a socket (which the rename replaces
// as what they are, never writing into them or through them), or a regular
// file with a write permission bit. Directories and devices are not.
bool Replaceable(int directory, const std::string& name) {
  struct stat status {};
  if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  return S_ISLNK(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) ||
         (S_ISREG(status.st_mode) && (status.st_mode & 0222) != 0);
}

// The permissions of the finished file: those of the old target (a regular
// file), or for a new one those the sources have in common less the umask,
// as cp gives them, so that a copy is never more readable than what it was
// made from. They are set when the content is complete, so that the
// temporary file can be opened and checked for its lock by its owner until
// then.
void TakePermissions(int fd, const struct stat* old, mode_t source_modes) {
  if (old) {
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Only the owner's own files keep their owner; the bits still apply.
    }
    fchmod(fd, old->st_mode & 0777);  // new content never inherits set-user-ID or set-group-ID
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, source_modes & 0777 & ~mask);
  }
}

int Temporary::Commit(const std::string& target, bool& target_gone) {
  target_gone = false;
  if (name_.empty()) {
    if (int failure = LinkUnnamed()) return failure;
  }
  // Nothing is renamed while it is open here.
  if (!fd_.Close()) return errno;
  HeldSignals hold(kCleanedUpSignals);
  if (renameat(directory_, name_.c_str(), directory_, target.c_str()) != 0) {
    int refusal = errno;
    struct stat status {};
    target_gone =
        fstatat(directory_, target.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    // A client that replaces by removing the target first and then renaming
    // may fail the second step: the name is empty now, and one more rename
    // onto it is a plain one.
    if (!target_gone || renameat(directory_, name_.c_str(), directory_, target.c_str()) != 0)
      return refusal;
    target_gone = false;
  }
  g_temporary_active = 0;
  return 0;
}

// Opens one source for reading: a regular file, never a FIFO or device
// that could block or be read from; kDone, or why not.
WriteOutcome OpenSource(const std::string& path, UniqueFd& source, mode_t& mode) {
  source.Reset(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (source.get() < 0)
    return errno == EMFILE || errno == ENFILE ? WriteOutcome::kTooManyFiles
                                              : WriteOutcome::kSourceUnreadable;
  struct stat status {};
  if (fstat(source.get(), &status) != 0 || !S_ISREG(status.st_mode))
    return WriteOutcome::kSourceUnreadable;
  fcntl(source.get(), F_SETFL, fcntl(source.get(), F_GETFL) & ~O_NONBLOCK);
  mode = status.st_mode;
  return WriteOutcome::kDone;
}

}  // namespace

WriteOutcome ReplaceSafely(const std::string& host_directory, const std::string& host_name,
                           const std::vector<std::string>& host_sources) {
  // The directory is held open and every name is taken relative to it, so
  // that the target's name is never resolved through a link.
  UniqueFd directory(open(host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return FromWriteError(errno);
  if (host_name.empty() || host_name.find('/') != std::string::npos)
    return WriteOutcome::kAccessDenied;
  if (!Replaceable(directory.get(), host_name)) return WriteOutcome::kAccessDenied;
  struct stat old {};
  bool replace = fstatat(directory.get(), host_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISREG(old.st_mode);

  RemoveStaleTemporaries(directory.get());
  Temporary temporary(directory.get(), host_directory);
  if (temporary.error() != 0) {
    return temporary.error() == EEXIST ? WriteOutcome::kNoTemporaryName
                                       : FromWriteError(temporary.error());
  }
  int fd = temporary.fd();
  // One source is open at a time, so a copy of many needs no more
  // descriptors than a copy of one.
  mode_t source_modes = 0777;
  for (const std::string& path : host_sources) {
    UniqueFd source;
    mode_t mode = 0;
    WriteOutcome outcome = OpenSource(path, source, mode);
    if (outcome == WriteOutcome::kDone) outcome = CopyInto(source.get(), fd);
    if (outcome != WriteOutcome::kDone) return outcome;
    source_modes &= mode;
  }
  TakePermissions(fd, replace ? &old : nullptr, source_modes);
  if (fsync(fd) != 0) return FromWriteError(errno);
  // Another copy may have put a target in place meanwhile: it is replaced
  // like one that was there from the start, unless it may not be.
  if (!Replaceable(directory.get(), host_name)) return WriteOutcome::kAccessDenied;
  bool target_gone = false;
  if (int error = temporary.Commit(host_name, target_gone)) {
    if (error == ENOSPC || error == EDQUOT || IsAccessDenial(error)) return FromWriteError(error);
    return target_gone ? WriteOutcome::kCommitFailedTargetGone : WriteOutcome::kCommitFailed;
  }
  fsync(directory.get());
  return WriteOutcome::kDone;
}

bool HasDescriptorsForCopies() {
  constexpr int kNeeded = 4;
  UniqueFd spare[kNeeded];
  for (UniqueFd& one : spare) {
    one.Reset(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0));
    if (one.get() < 0 && errno == EBADF) one.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (one.get() < 0) return errno != EMFILE && errno != ENFILE;
  }
  return true;
}

void PrepareSafeReplacement() {
  signal(SIGXFSZ, SIG_IGN);
  // For the rest of the process.
  static SignalRestore remove_temporary(RemoveTemporary, {SIGINT, SIGTERM, SIGHUP, SIGQUIT},
                                        /*take_ignored=*/false);
}

}  // namespace taviko
