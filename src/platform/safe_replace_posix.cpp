#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/safe_replace.h"

namespace taviko {
namespace {

// The temporary file of the replacement under way, for the signal handler.
char g_temporary_path[PATH_MAX + 32];
volatile sig_atomic_t g_temporary_active = 0;

extern "C" void RemoveTemporaryAndDie(int signal_number) {
  if (g_temporary_active) unlink(g_temporary_path);
  raise(signal_number);  // the handler was reset to the default
}

constexpr int kCleanedUpSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Holds off the signals whose handler removes the temporary file, so that
// creating or committing it and noting that for the handler happen as one
// step: a signal is delivered as a system call returns, which would
// otherwise fall between the two.
class HoldSignals {
 public:
  HoldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : kCleanedUpSignals) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~HoldSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;

 private:
  sigset_t previous_;
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    Reset(other.fd_);
    other.fd_ = -1;
    return *this;
  }
  int get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  // Closes now and reports whether the system accepted it.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

WriteOutcome FromWriteError(int error) {
  if (error == ENOSPC || error == EFBIG || error == EDQUOT) return WriteOutcome::kNoSpace;
  if (error == EACCES || error == EPERM || error == EROFS) return WriteOutcome::kAccessDenied;
  return WriteOutcome::kFailed;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes one temporary file if no replacement holds it locked, that is if
// it was left behind by one that was killed; whether it did.
bool RemoveIfStale(int directory, const std::string& name) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  FileDescriptor file(openat(directory, name.c_str(), O_RDONLY | kFlags));
  if (file.get() < 0 && errno == EACCES)
    file.Reset(openat(directory, name.c_str(), O_WRONLY | kFlags));
  struct stat opened {};
  struct stat named {};
  if (file.get() < 0 || fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
  if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) return false;
  return fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(opened, named) && unlinkat(directory, name.c_str(), 0) == 0;
}

// The temporary files take numbered names, the lowest free number first,
// so that one left behind is found by its name, without reading the whole
// directory.
constexpr unsigned kNumberedNames = 1000;

std::string NumberedPath(const std::string& directory, unsigned number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06u", number);
  return directory + "/" + std::string(kReplacementTemporaryPrefix) + digits;
}

// The temporary file, locked for as long as it exists under its name;
// removed when it goes out of scope unless committed. Left-over files
// under the numbers it tries, and under those right after its own, are
// removed on the way.
class Temporary {
 public:
  explicit Temporary(const std::string& directory) {
    if (NumberedPath(directory, 0).size() >= sizeof g_temporary_path) {
      error_ = ENAMETOOLONG;
      return;
    }
    for (unsigned number = 0; number < kNumberedNames && fd_.get() < 0 && error_ == 0; ++number) {
      std::string numbered = NumberedPath(directory, number);
      Creation made = TryCreate(numbered);
      if (made == Creation::kExists && RemoveIfStale(AT_FDCWD, numbered))
        made = TryCreate(numbered);
      if (made != Creation::kCreated) continue;
      for (unsigned next = number + 1; next < kNumberedNames; ++next) {
        std::string later = NumberedPath(directory, next);
        struct stat status {};
        if (lstat(later.c_str(), &status) != 0) break;
        RemoveIfStale(AT_FDCWD, later);
      }
    }
    if (fd_.get() < 0 && error_ == 0) error_ = EEXIST;
  }
  ~Temporary() {
    HoldSignals hold;
    if (g_temporary_active) {
      unlink(path_.c_str());
      g_temporary_active = 0;
    }
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  int error() const { return error_; }
  FileDescriptor& fd() { return fd_; }
  const std::string& path() const { return path_; }
  // Moves the finished file into place and tells the handler it is gone.
  int Commit(const std::string& target);

 private:
  enum class Creation { kCreated, kExists, kLost, kFailed };

  // Creates the file and locks it. kExists: the name is taken; kLost: a
  // later replacement took the file for a left-over one in the moment
  // between its creation and its lock and removed it, so that the name no
  // longer leads to it; kFailed: error_ says why.
  Creation TryCreate(const std::string& path) {
    HoldSignals hold;
    std::memcpy(g_temporary_path, path.c_str(), path.size() + 1);
    FileDescriptor created(open(g_temporary_path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (created.get() < 0) {
      if (errno == EEXIST) return Creation::kExists;
      error_ = errno;
      return Creation::kFailed;
    }
    g_temporary_active = 1;
    // Where the system has no locks, no temporary file is ever removed as
    // a left-over one.
    bool taken = flock(created.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    struct stat opened {};
    struct stat named {};
    if (taken || fstat(created.get(), &opened) != 0 || lstat(g_temporary_path, &named) != 0 ||
        !SameFile(opened, named)) {
      g_temporary_active = 0;  // it is someone else's to remove now
      return Creation::kLost;
    }
    // The lock lasts until the last descriptor of the open file is closed:
    // the copy of the descriptor keeps it past the close of `fd_`.
    lock_.Reset(dup(created.get()));
    if (lock_.get() < 0) {
      error_ = errno;
      unlink(g_temporary_path);
      g_temporary_active = 0;
      return Creation::kFailed;
    }
    fd_ = std::move(created);
    path_ = g_temporary_path;
    return Creation::kCreated;
  }

  FileDescriptor fd_;
  FileDescriptor lock_;
  std::string path_;
  int error_ = 0;
};

// Left-over files under other names, or under numbers past a gap, are
// looked for in the whole directory where it is small enough to be read at
// little cost (its size on the host says so).
void RemoveStaleTemporaries(const std::string& directory) {
  constexpr off_t kReadDirectoryBytes = 96 * 1024;
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), closedir);
  struct stat status {};
  if (!listing || fstat(dirfd(listing.get()), &status) != 0 || status.st_size > kReadDirectoryBytes)
    return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing.get()))
    if (IsReplacementTemporary(entry->d_name)) names.emplace_back(entry->d_name);
  for (const std::string& name : names) RemoveIfStale(dirfd(listing.get()), name);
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

// Where the bytes really go: the file a symbolic link names, if it is one.
std::string ResolveTarget(const std::string& target) {
  struct stat link_status {};
  if (lstat(target.c_str(), &link_status) != 0 || !S_ISLNK(link_status.st_mode)) return target;
  char resolved[PATH_MAX];
  if (realpath(target.c_str(), resolved) == nullptr) return target;
  return resolved;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether a target may be written over: nothing has its name (a symbolic
// link that leads nowhere has), or it is a regular file with a write
// permission bit.
bool Replaceable(const std::string& target) {
  struct stat status {};
  if (stat(target.c_str(), &status) != 0) {
    if (errno != ENOENT) return false;
    // Another copy may have put a file in place after the stat.
    if (lstat(target.c_str(), &status) != 0) return errno == ENOENT;
  }
  return S_ISREG(status.st_mode) && (status.st_mode & 0222) != 0;
}

// The permissions of the finished file: those of the old target, or for a
// new one 0666 less the umask. They are set when the content is complete,
// so that the temporary file can be opened and checked for its lock by its
// owner until then.
void TakePermissions(int fd, const struct stat* old) {
  if (old) {
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Only the owner's own files keep their owner; the bits still apply.
    }
    fchmod(fd, old->st_mode & 0777);  // new content never inherits set-user-ID or set-group-ID
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
}

int Temporary::Commit(const std::string& target) {
  HoldSignals hold;
  if (rename(path_.c_str(), target.c_str()) != 0) return errno;
  g_temporary_active = 0;
  return 0;
}

}  // namespace

WriteOutcome ReplaceSafely(const std::string& host_directory, const std::string& host_name,
                           const std::vector<std::string>& host_sources) {
  std::vector<FileDescriptor> sources;
  for (const std::string& path : host_sources) {
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status {};
    if (fd.get() < 0 || fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
      return WriteOutcome::kSourceUnreadable;
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    sources.push_back(std::move(fd));
  }

  std::string target = ResolveTarget(host_directory + "/" + host_name);
  if (!Replaceable(target)) return WriteOutcome::kAccessDenied;
  struct stat old {};
  bool replace = stat(target.c_str(), &old) == 0;

  RemoveStaleTemporaries(DirectoryOf(target));
  Temporary temporary(DirectoryOf(target));
  if (temporary.error() != 0) return FromWriteError(temporary.error());
  int fd = temporary.fd().get();
  for (const FileDescriptor& source : sources) {
    WriteOutcome outcome = CopyInto(source.get(), fd);
    if (outcome != WriteOutcome::kDone) return outcome;
  }
  TakePermissions(fd, replace ? &old : nullptr);
  if (fsync(fd) != 0) return FromWriteError(errno);
  if (!temporary.fd().Close()) return FromWriteError(errno);
  // Another copy may have put a target in place meanwhile: it is replaced
  // like one that was there from the start, unless it may not be.
  if (!Replaceable(target)) return WriteOutcome::kAccessDenied;
  if (int error = temporary.Commit(target)) return FromWriteError(error);

  FileDescriptor directory(open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) fsync(directory.get());
  return WriteOutcome::kDone;
}

void PrepareSafeReplacement() {
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryAndDie;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kCleanedUpSignals) {
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace taviko
