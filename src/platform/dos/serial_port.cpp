#include "platform/serial_port.h"

#include <cstdint>
#include <optional>
#include <string>

#include "base/run_error.h"
#include "platform/bios_serial.h"
#include "platform/dos/support.h"

namespace taviko {
namespace {

constexpr std::uint8_t kDataReady = 0x01;
constexpr std::uint8_t kLineErrors = 0x1E;  // overrun, parity, framing, break

dos::RealModeRegisters Int14(std::uint16_t ax, int port) {
  dos::RealModeRegisters registers;
  registers.eax = ax;
  registers.edx = static_cast<std::uint32_t>(port);
  dos::CallReal(0x14, registers);
  return registers;
}

// A serial port through the BIOS (int 14h). Reads wait for the next byte
// (polling the line status, so that the BIOS's time-out does not end a slow
// sender) and deliver up to a carriage return.
class BiosSerialPort final : public ReadStream {
 public:
  explicit BiosSerialPort(int port) : port_(port) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t got = 0;
    while (got < size) {
      dos::RealModeRegisters status;
      do {
        status = Int14(0x0300, port_);
      } while (((status.eax >> 8) & kDataReady) == 0);
      dos::RealModeRegisters received = Int14(0x0200, port_);
      if ((received.eax & 0x8000) != 0 || ((received.eax >> 8) & kLineErrors) != 0)
        Raise(ErrorKind::kDeviceIoError, "read serial port");
      buffer[got++] = static_cast<char>(received.eax & 0xFF);
      if (buffer[got - 1] == '\r') break;
    }
    return got;
  }
  void Close() override {}
  bool IsDevice() const override { return true; }

 private:
  int port_;
};

}  // namespace

std::string DefaultSerialDevice(int port) { return port == 2 ? "COM2" : "COM1"; }

// `device_path` is COM1 or COM2 (another name names no port). Raises
// kDeviceUnavailable when the BIOS has no such port (its base address at
// 40:00h is 0) or cannot set the settings.
std::unique_ptr<ReadStream> OpenSerialDevice(const std::string& device_path,
                                             const SerialSettings& settings) {
  int port = device_path == "COM1" ? 0 : device_path == "COM2" ? 1 : -1;
  if (port < 0) Raise(ErrorKind::kDeviceUnavailable, "open " + device_path);
  std::uint16_t base = *static_cast<volatile std::uint16_t*>(dos::LinearPointer(0x400 + 2u * port));
  std::optional<std::uint8_t> initialisation = BiosSerialInitialisation(settings);
  if (base == 0 || !initialisation) Raise(ErrorKind::kDeviceUnavailable, "open " + device_path);
  Int14(*initialisation, port);
  return std::make_unique<BiosSerialPort>(port);
}

}  // namespace taviko
