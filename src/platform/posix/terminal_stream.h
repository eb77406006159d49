#pragma once

// Shared by the POSIX keyboard and serial port devices.

#include <termios.h>

#include <cstddef>

#include "platform/file_system.h"

namespace taviko {

// An open terminal device, read as a configuration source, whose saved modes
// are put back when it is closed or destroyed.
class TerminalStream : public ReadStream {
 public:
  TerminalStream(int fd, const termios& saved_modes) : fd_(fd), saved_modes_(saved_modes) {}
  ~TerminalStream() override;
  TerminalStream(const TerminalStream&) = delete;
  TerminalStream& operator=(const TerminalStream&) = delete;

  // Retries after interruptions; a refused read raises kDeviceIoError.
  std::size_t Read(char* buffer, std::size_t size) override;
  // Puts the modes back and closes; raises kDeviceIoError when either is
  // refused (the device is closed all the same).
  void Close() override;
  bool IsDevice() const override { return true; }

 protected:
  int fd() const { return fd_; }

 private:
  int fd_;
  termios saved_modes_;
};

// Closes a descriptor unless released.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard();
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace taviko
