#include "base/run_error.h"
#include "platform/keyboard_source.h"
#include "platform/support_dos.h"

namespace taviko {
namespace {

constexpr std::uint16_t kMaxRead = 0xFFFF;

// The console device (CON) opened for reading: DOS reads a line at a time
// with its own editing and echo, from the cursor's place, and delivers it
// with its carriage return and line feed; Ctrl-Z ends the data.
class ConsoleKeyboard final : public ReadStream {
 public:
  explicit ConsoleKeyboard(std::uint16_t handle) : handle_(handle) {}
  ~ConsoleKeyboard() override {
    if (open_) CloseHandle();
  }
  ConsoleKeyboard(const ConsoleKeyboard&) = delete;
  ConsoleKeyboard& operator=(const ConsoleKeyboard&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    dos::RealModeRegisters registers;
    registers.eax = 0x3F00;
    registers.ebx = handle_;
    registers.ecx = static_cast<std::uint32_t>(size < kMaxRead ? size : kMaxRead);
    registers.ds = dos::SegmentOf(buffer);
    registers.edx = dos::OffsetOf(buffer);
    registers = dos::Int21(registers);
    if (registers.Carry()) Raise(ErrorKind::kDeviceIoError, "read keyboard");
    return registers.Ax();
  }
  void Close() override {
    open_ = false;
    if (!CloseHandle()) Raise(ErrorKind::kDeviceIoError, "close keyboard");
  }
  bool IsDevice() const override { return true; }

 private:
  bool CloseHandle() {
    dos::RealModeRegisters registers;
    registers.eax = 0x3E00;
    registers.ebx = handle_;
    return !dos::Int21(registers).Carry();
  }

  std::uint16_t handle_;
  bool open_ = true;
};

}  // namespace

// Raises kDeviceUnavailable when CON cannot be opened.
std::unique_ptr<ReadStream> OpenTerminalKeyboard() {
  static const char kConsole[] = "CON";
  dos::RealModeRegisters registers;
  registers.eax = 0x3D00;
  dos::PointDsDx(registers, kConsole);
  registers = dos::Int21(registers);
  if (registers.Carry()) Raise(ErrorKind::kDeviceUnavailable, "open keyboard");
  return std::make_unique<ConsoleKeyboard>(registers.Ax());
}

}  // namespace taviko
