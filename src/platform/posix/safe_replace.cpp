#include "platform/safe_replace.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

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

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes one temporary file if no replacement holds it locked, that is if
// it was left behind by one that was killed; whether it did.
bool RemoveIfStale(int directory, const std::string& name) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd file(openat(directory, name.c_str(), O_RDONLY | kFlags));
  if (file.get() < 0 && errno == EACCES)
    file.Reset(openat(directory, name.c_str(), O_WRONLY | kFlags));
  struct stat opened {};
  struct stat named {};
  if (file.get() < 0 || fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
  if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) return false;
  return fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(opened, named) && unlinkat(directory, name.c_str(), 0) == 0;
}

// The temporary files take unpredictable names, so that nobody who may
// write the directory can have a file or a link waiting under the next one.
// A name that is taken is passed over; only so many are tried.
constexpr unsigned kNameTries = 64;

std::string UnpredictableName() {
  static constexpr char kLetters[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  unsigned char noise[6] = {};
  if (getrandom(noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) {
    // No randomness to be had yet (early at boot): the clock and the
    // process make the name, the tries above pass over the taken ones.
    static unsigned counter = 0;
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) * 2654435761u ^
                             static_cast<unsigned long long>(getpid()) << 20 ^ ++counter;
    for (unsigned char& byte : noise) {
      byte = static_cast<unsigned char>(mix);
      mix = mix >> 8 | mix << 56;
    }
  }
  std::string name(kReplacementTemporaryPrefix);
  for (unsigned char byte : noise) name += kLetters[byte % (sizeof kLetters - 1)];
  return name;
}

// The temporary file, locked for as long as it exists, and removed when
// it goes out of scope unless committed. Where the file system can make a
// file without a name (O_TMPFILE) it has none until it is complete, so a
// kill leaves nothing behind; elsewhere it is made under an unpredictable
// name.
class Temporary {
 public:
  Temporary(int directory, const std::string& directory_path)
      : directory_(directory), directory_path_(directory_path) {
    if (directory_path.size() + 1 + UnpredictableName().size() >= sizeof g_temporary_path) {
      error_ = ENAMETOOLONG;
      return;
    }
    fd_.Reset(openat(directory_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd_.get() >= 0) {
      if (!KeepLock(fd_.get())) fd_.Reset(-1);
      return;
    }
    if (errno == EMFILE || errno == ENFILE || errno == ENOSPC || errno == EDQUOT ||
        IsAccessDenial(errno)) {
      error_ = errno;
      return;
    }
    for (unsigned tries = 0; tries < kNameTries && fd_.get() < 0 && error_ == 0; ++tries) {
      Creation made = TryCreate(UnpredictableName());
      if (made == Creation::kCreated) return;
    }
    if (fd_.get() < 0 && error_ == 0) error_ = EEXIST;
  }
  ~Temporary() {
    HeldSignals hold(kCleanedUpSignals);
    if (g_temporary_active) {
      unlinkat(directory_, name_.c_str(), 0);
      g_temporary_active = 0;
    }
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  int error() const { return error_; }
  UniqueFd& fd() { return fd_; }
  // Moves the finished file into place under `target` (replacing whatever
  // has that name, a symbolic link as a link) and tells the handler it is
  // gone; the error number of a failure.
  int Commit(const std::string& target);

 private:
  enum class Creation { kCreated, kExists, kLost, kFailed };

  // Notes the name for the signal handler (signals held).
  void NoteName(const std::string& name) {
    name_ = name;
    std::string path = directory_path_ + "/" + name;
    std::memcpy(g_temporary_path, path.c_str(), path.size() + 1);
  }

  // Locks the file and keeps a second descriptor of it: the lock lasts
  // until the last descriptor of the open file is closed, so the copy keeps
  // it past the close of `fd_`. Where the system has no locks, no temporary
  // file is ever removed as a left-over one.
  bool KeepLock(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    lock_.Reset(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (lock_.get() < 0) error_ = errno;
    return lock_.get() >= 0;
  }

  // Creates the file under a name and locks it. kExists: the name is taken;
  // kLost: a later replacement took the file for a left-over one in the
  // moment between its creation and its lock and removed it; kFailed:
  // error_ says why.
  Creation TryCreate(const std::string& name) {
    HeldSignals hold(kCleanedUpSignals);
    UniqueFd created(
        openat(directory_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (created.get() < 0) {
      if (errno == EEXIST) return Creation::kExists;
      error_ = errno;
      return Creation::kFailed;
    }
    NoteName(name);
    g_temporary_active = 1;
    struct stat opened {};
    struct stat named {};
    bool ours = fstat(created.get(), &opened) == 0 &&
                fstatat(directory_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                SameFile(opened, named);
    if (!ours || !KeepLock(created.get())) {
      if (ours && error_ != 0) unlinkat(directory_, name.c_str(), 0);
      g_temporary_active = 0;  // if not ours, it is someone else's to remove now
      return error_ != 0 ? Creation::kFailed : Creation::kLost;
    }
    fd_ = std::move(created);
    return Creation::kCreated;
  }

  // Gives the unnamed file a name in the directory; the error number of a
  // failure.
  int LinkUnnamed() {
    for (unsigned tries = 0; tries < kNameTries; ++tries) {
      std::string name = UnpredictableName();
      HeldSignals hold(kCleanedUpSignals);
      int linked = linkat(lock_.get(), "", directory_, name.c_str(), AT_EMPTY_PATH);
      if (linked != 0 && (errno == ENOENT || errno == EPERM)) {
        // Without the right to link by descriptor, through its /proc name.
        std::string by_path = "/proc/self/fd/" + std::to_string(lock_.get());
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
  UniqueFd lock_;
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
  for (const std::string& name : names) RemoveIfStale(directory, name);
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

int Temporary::Commit(const std::string& target) {
  if (name_.empty()) {
    if (int failure = LinkUnnamed()) return failure;
  }
  HeldSignals hold(kCleanedUpSignals);
  if (renameat(directory_, name_.c_str(), directory_, target.c_str()) != 0) return errno;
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
  int fd = temporary.fd().get();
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
  if (!temporary.fd().Close()) return FromWriteError(errno);
  // Another copy may have put a target in place meanwhile: it is replaced
  // like one that was there from the start, unless it may not be.
  if (!Replaceable(directory.get(), host_name)) return WriteOutcome::kAccessDenied;
  if (int error = temporary.Commit(host_name)) return FromWriteError(error);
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
