#pragma once

#include <memory>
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

std::unique_ptr<DeviceOpener> OpenHostDevices();

}  // namespace taviko
