#include "platform/posix/terminal_stream.h"

#include <unistd.h>

#include <cerrno>

#include "base/run_error.h"

namespace taviko {

TerminalStream::~TerminalStream() {
  if (fd_ < 0) return;
  tcsetattr(fd_, TCSANOW, &saved_modes_);
  close(fd_);
}

std::size_t TerminalStream::Read(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) Raise(ErrorKind::kDeviceIoError, "read device");
  }
}

void TerminalStream::Close() {
  int closing = fd_;
  fd_ = -1;
  bool restored = tcsetattr(closing, TCSANOW, &saved_modes_) == 0;
  bool closed = close(closing) == 0;
  if (!restored || !closed) Raise(ErrorKind::kDeviceIoError, "close device");
}

FdGuard::~FdGuard() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace taviko
