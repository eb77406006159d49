#pragma once

// Shared by the POSIX keyboard and serial port devices.

#include <termios.h>

#include <cstddef>

#include "platform/file_system.h"
#include "platform/posix/support.h"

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
  int fd() const { return fd_.get(); }

 private:
  UniqueFd fd_;
  termios saved_modes_;
};

}  // namespace taviko
