// The system calls of the POSIX platform code, as the C library names them:
// each is the kernel's call with the result turned into -1 and errno.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>

#include "linux/system_call.h"

using std::size_t;
using taviko::lean::Call;

namespace {

// openat with the mode, which only a creating open passes, taken from
// `arguments`.
int OpenAt(int directory, const char* path, int flags, va_list arguments) {
  unsigned mode = 0;
  // O_TMPFILE contains the O_DIRECTORY bit, so all its bits are compared; a plain test for a
  // common bit would take a directory open for a creating one and read a mode that the caller
  // never passed.
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
    mode = va_arg(arguments, unsigned);
  return static_cast<int>(Call(SYS_openat, directory, path, flags, mode));
}

}  // namespace

extern "C" {

// ---- files

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  int fd = OpenAt(AT_FDCWD, path, flags, arguments);
  va_end(arguments);
  return fd;
}

int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  int fd = OpenAt(directory, path, flags, arguments);
  va_end(arguments);
  return fd;
}

// Linux gives up the descriptor even when close reports EINTR, so a caller must not repeat the
// call: the number may already belong to another file.
int close(int fd) { return static_cast<int>(Call(SYS_close, fd)); }
// One call may move fewer bytes than asked, and EINTR is passed on, so repeating is left to the
// callers of read and write. A read of 0 bytes means the end of the file.
ssize_t read(int fd, void* buffer, size_t size) { return Call(SYS_read, fd, buffer, size); }
ssize_t write(int fd, const void* data, size_t size) { return Call(SYS_write, fd, data, size); }
int fsync(int fd) { return static_cast<int>(Call(SYS_fsync, fd)); }
// Fills the buffer with whole directory records of varying length and returns their bytes in
// total, 0 at the end of the directory.
ssize_t getdents64(int fd, void* buffer, size_t size) noexcept {
  return Call(SYS_getdents64, fd, buffer, size);
}
int flock(int fd, int operation) noexcept {
  return static_cast<int>(Call(SYS_flock, fd, operation));
}
int fchmod(int fd, mode_t mode) noexcept { return static_cast<int>(Call(SYS_fchmod, fd, mode)); }
// An owner or group of -1, meaning unchanged, widens to 4294967295 as a long; the kernel takes its
// low 32 bits and still sees -1.
int fchown(int fd, uid_t owner, gid_t group) noexcept {
  return static_cast<int>(Call(SYS_fchown, fd, owner, group));
}
// The kernel's umask does not fail: the result is the previous mask, which can be learned only by
// setting a new one.
mode_t umask(mode_t mask) noexcept { return static_cast<mode_t>(Call(SYS_umask, mask)); }

// With a null offset the kernel uses and advances the file's own position; otherwise it advances
// the value pointed to and leaves the position alone. The copy may be shorter than asked.
ssize_t copy_file_range(int in, off64_t* in_offset, int out, off64_t* out_offset, size_t size,
                        unsigned flags) {
  return Call(SYS_copy_file_range, in, in_offset, out, out_offset, size, flags);
}

int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  // Taken as a long so that it can carry a pointer, such as the one to a struct flock, as well as
  // a number.
  long argument = va_arg(arguments, long);
  va_end(arguments);
  return static_cast<int>(Call(SYS_fcntl, fd, command, argument));
}

int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return static_cast<int>(Call(SYS_ioctl, fd, request, argument));
}

// TCGETS succeeds only on a terminal, so its success is the answer; on a failure errno keeps the
// reason. The settings themselves are dropped.
int isatty(int fd) noexcept {
  unsigned char settings[64];  // the kernel's termios
  return Call(SYS_ioctl, fd, 0x5401 /* TCGETS */, settings) == 0 ? 1 : 0;
}

// ---- file status

int fstat(int fd, struct stat* status) noexcept {
  return static_cast<int>(Call(SYS_fstat, fd, status));
}
int fstatat(int directory, const char* path, struct stat* status, int flags) noexcept {
  return static_cast<int>(Call(SYS_newfstatat, directory, path, status, flags));
}
int stat(const char* path, struct stat* status) noexcept {
  return fstatat(AT_FDCWD, path, status, 0);
}
int lstat(const char* path, struct stat* status) noexcept {
  return fstatat(AT_FDCWD, path, status, AT_SYMLINK_NOFOLLOW);
}
int fstatfs(int fd, struct statfs* status) noexcept {
  return static_cast<int>(Call(SYS_fstatfs, fd, status));
}

// ---- names

int link(const char* from, const char* to) noexcept {
  return static_cast<int>(Call(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}
int linkat(int from_directory, const char* from, int to_directory, const char* to,
           int flags) noexcept {
  return static_cast<int>(Call(SYS_linkat, from_directory, from, to_directory, to, flags));
}
// With flags of 0 a directory is refused; removing one takes unlinkat with AT_REMOVEDIR.
int unlink(const char* path) noexcept {
  return static_cast<int>(Call(SYS_unlinkat, AT_FDCWD, path, 0));
}
int unlinkat(int directory, const char* path, int flags) noexcept {
  return static_cast<int>(Call(SYS_unlinkat, directory, path, flags));
}
int renameat2(int from_directory, const char* from, int to_directory, const char* to,
              unsigned flags) noexcept {
  return static_cast<int>(Call(SYS_renameat2, from_directory, from, to_directory, to, flags));
}
int renameat(int from_directory, const char* from, int to_directory, const char* to) noexcept {
  return renameat2(from_directory, from, to_directory, to, 0);
}
// Flags of 0 let the new name replace an existing file; a caller that must not overwrite uses
// renameat2 with RENAME_NOREPLACE.
int rename(const char* from, const char* to) noexcept {
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}
// The kernel writes no terminating zero and cuts a target longer than `size`, so a result equal to
// `size` may be incomplete.
ssize_t readlink(const char* path, char* buffer, size_t size) noexcept {
  return Call(SYS_readlinkat, AT_FDCWD, path, buffer, size);
}

// ---- the process

uid_t geteuid() noexcept { return static_cast<uid_t>(Call(SYS_geteuid)); }
pid_t getpid() noexcept { return static_cast<pid_t>(Call(SYS_getpid)); }

int clock_gettime(clockid_t clock, struct timespec* time) noexcept {
  return static_cast<int>(Call(SYS_clock_gettime, clock, time));
}

ssize_t getrandom(void* buffer, size_t size, unsigned flags) {
  return Call(SYS_getrandom, buffer, size, flags);
}

int getentropy(void* buffer, size_t size) {
  // A request of 256 bytes still passes; 257 fails with EIO before anything is written.
  if (size > 256) return static_cast<int>(taviko::lean::CResult(-EIO));
  auto* out = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    ssize_t got = getrandom(out, size, 0);
    // An interrupted call wrote nothing, so it is repeated with the same place and size.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return -1;
    // A short result moves on: 100 bytes got of 256 leave 156 to fetch at out + 100.
    out += got;
    size -= static_cast<size_t>(got);
  }
  return 0;
}

unsigned arc4random() noexcept {
  unsigned value = 0;
  if (getentropy(&value, sizeof value) != 0) value = static_cast<unsigned>(getpid());
  return value;
}

long syscall(long number, ...) noexcept {
  va_list arguments;
  va_start(arguments, number);
  long a[6];
  // Read in a loop because the order in which function arguments are evaluated is not fixed, and
  // the values must keep their places.
  for (long& argument : a) argument = va_arg(arguments, long);
  va_end(arguments);
  return Call(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

}  // extern "C"
