#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace taviko {

// The character devices a configuration can be read from.
class DeviceOpener {
 public:
  virtual ~DeviceOpener() = default;
  // The keyboard, as a line-at-a-time device. Raises on failure.
  virtual std::unique_ptr<ReadStream> OpenKeyboard() = 0;
  // Serial port 1 or 2 with the settings that followed the colon
  // ("9600,N,8,1"). Raises when it cannot be opened with them.
  virtual std::unique_ptr<ReadStream> OpenSerialPort(int port, std::string_view settings) = 0;
};

// The host's devices. KYBD is the controlling terminal (OpenTerminalKeyboard).
// COM1 and COM2 are DefaultSerialDevice(1) and (2), unless the environment
// variable TAVIKO_COM1 or TAVIKO_COM2 names another device path.
std::unique_ptr<DeviceOpener> OpenHostDevices();

}  // namespace taviko
