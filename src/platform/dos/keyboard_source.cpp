#include "platform/keyboard_source.h"

#include "base/run_error.h"
#include "platform/dos/support.h"

namespace taviko {
namespace {

constexpr std::uint16_t kMaxRead = 0xFFFF;

}  // namespace

// The console device (CON) opened for reading: DOS reads a line at a time
// with its own editing and echo, from the cursor's place, and delivers it
// with its carriage return and line feed; Ctrl-Z ends the data.
// Raises kDeviceUnavailable when CON cannot be opened.
std::unique_ptr<ReadStream> OpenTerminalKeyboard() {
  dos::RealModeRegisters registers;
  registers.eax = 0x3D00;
  dos::PointDsDx(registers, "CON");
  registers = dos::Int21(registers);
  if (registers.Carry()) Raise(ErrorKind::kDeviceUnavailable, "open keyboard");
  return dos::HandleReader(registers.Ax(), kMaxRead, true, "keyboard");
}

}  // namespace taviko
