/*
 * Reads bytes from an open terminal and puts its saved modes back in Close, or in the destructor
 * when Close was not called.
 */
#include "platform/posix/terminal_stream.h"

#include <unistd.h>

#include <cerrno>

#include "base/run_error.h"

namespace taviko {

TerminalStream::~TerminalStream() {
  if (fd_.valid()) tcsetattr(fd_.get(), TCSANOW, &saved_modes_);
}

std::size_t TerminalStream::Read(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = read(fd_.get(), buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) Raise(ErrorKind::kDeviceIoError, "read device");
  }
}

void TerminalStream::Close() {
  bool restored = tcsetattr(fd_.get(), TCSANOW, &saved_modes_) == 0;
  // Runs even when the restore failed, so the raise leaves no descriptor open.
  bool closed = fd_.Close();
  if (!restored || !closed) Raise(ErrorKind::kDeviceIoError, "close device");
}

}  // namespace taviko
