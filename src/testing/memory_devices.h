#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_opener.h"

namespace taviko {

// Devices for the tests: the keyboard and both serial ports deliver `text`
// as a device does (IsDevice), and every open is recorded in `opened`
// ("KYBD", "COM1:9600,N,8,1"). With `available` false every open raises
// kDeviceUnavailable; with `fail_close` the stream's Close raises
// kDeviceIoError.
class MemoryDevices final : public DeviceOpener {
 public:
  std::unique_ptr<ReadStream> OpenKeyboard() override;
  std::unique_ptr<ReadStream> OpenSerialPort(int port, std::string_view settings) override;

  std::string text;
  bool available = true;
  bool fail_close = false;
  std::vector<std::string> opened;

 private:
  std::unique_ptr<ReadStream> Open(std::string name);
};

}  // namespace taviko
