#include "platform/devices.h"
#include "run/run_error.h"

namespace taviko {
namespace {

// Placeholder until the devices land.
class HostDevices final : public DeviceOpener {
 public:
  std::unique_ptr<ReadStream> OpenKeyboard() override {
    Raise(ErrorKind::kDeviceUnavailable, "KYBD:");
  }
  std::unique_ptr<ReadStream> OpenSerialPort(int, std::string_view) override {
    Raise(ErrorKind::kDeviceUnavailable, "COM:");
  }
};

}  // namespace

std::unique_ptr<DeviceOpener> OpenHostDevices() { return std::make_unique<HostDevices>(); }

}  // namespace taviko
