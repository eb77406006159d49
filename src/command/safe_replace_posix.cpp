#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "command/safe_replace.h"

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

// The temporary file; removed when it goes out of scope unless committed.
class Temporary {
 public:
  explicit Temporary(const std::string& directory) {
    std::string pattern = directory + "/.taviko-copy-XXXXXX";
    if (pattern.size() >= sizeof g_temporary_path) {
      error_ = ENAMETOOLONG;
      return;
    }
    HoldSignals hold;
    std::memcpy(g_temporary_path, pattern.c_str(), pattern.size() + 1);
    int created = mkostemp(g_temporary_path, O_CLOEXEC);
    if (created < 0) {
      error_ = errno;
      return;
    }
    g_temporary_active = 1;
    fd_.Reset(created);
    path_ = g_temporary_path;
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
  int Commit(const std::string& target, bool replace);

 private:
  FileDescriptor fd_;
  std::string path_;
  int error_ = 0;
};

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

// Moves the finished file into place: over the old target, or for a new
// one, only if nothing has taken the name meanwhile.
int MoveIntoPlace(const std::string& from, const std::string& to, bool replace) {
  if (replace) return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  unlink(from.c_str());
  return 0;
}

int Temporary::Commit(const std::string& target, bool replace) {
  HoldSignals hold;
  int status = MoveIntoPlace(path_, target, replace);
  if (status == 0) g_temporary_active = 0;
  return status;
}

}  // namespace

WriteOutcome ReplaceFile(const std::string& host_directory, const std::string& host_name,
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
  struct stat old {};
  bool replace = stat(target.c_str(), &old) == 0;
  if (replace && !S_ISREG(old.st_mode)) return WriteOutcome::kAccessDenied;

  Temporary temporary(DirectoryOf(target));
  if (temporary.error() != 0) return FromWriteError(temporary.error());
  int fd = temporary.fd().get();
  if (replace) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only the owner's own files keep their owner; the bits still apply.
    }
    fchmod(fd, old.st_mode & 0777);  // new content never inherits set-user-ID or set-group-ID
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  for (const FileDescriptor& source : sources) {
    WriteOutcome outcome = CopyInto(source.get(), fd);
    if (outcome != WriteOutcome::kDone) return outcome;
  }
  if (fsync(fd) != 0) return FromWriteError(errno);
  if (!temporary.fd().Close()) return FromWriteError(errno);
  if (int error = temporary.Commit(target, replace))
    return error == EEXIST ? WriteOutcome::kFailed : FromWriteError(error);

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
