/*
 * Opens the keyboard and serial ports of the host, choosing each serial device from an environment
 * variable or the built-in default.
 */
#include "platform/device_opener.h"

#include <cstdlib>
#include <string>

#include "platform/keyboard_source.h"
#include "platform/serial_port.h"

namespace taviko {
namespace {

class HostDevices final : public DeviceOpener {
 public:
  std::unique_ptr<ReadStream> OpenKeyboard() override { return OpenTerminalKeyboard(); }
  std::unique_ptr<ReadStream> OpenSerialPort(int port, std::string_view settings) override {
    SerialSettings parsed = ParseSerialSettings(settings);
    // Read at each open, so a changed variable affects the next one. A variable set to nothing
    // counts as unset.
    const char* chosen = std::getenv(port == 1 ? "TAVIKO_COM1" : "TAVIKO_COM2");
    std::string path =
        chosen != nullptr && *chosen != '\0' ? std::string(chosen) : DefaultSerialDevice(port);
    return OpenSerialDevice(path, parsed);
  }
};

}  // namespace

std::unique_ptr<DeviceOpener> OpenHostDevices() { return std::make_unique<HostDevices>(); }

}  // namespace taviko
