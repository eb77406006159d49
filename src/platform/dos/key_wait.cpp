#include "platform/key_wait.h"

#include "platform/dos/support.h"

namespace taviko {
namespace {

dos::RealModeRegisters Int16(std::uint16_t ax) {
  dos::RealModeRegisters registers;
  registers.eax = ax;
  dos::CallReal(0x16, registers);
  return registers;
}

bool KeyWaiting() {
  constexpr std::uint16_t kZeroFlag = 1u << 6;
  return (Int16(0x0100).flags & kZeroFlag) == 0;
}

}  // namespace

bool KeyWaitPossible() { return dos::HandleIsConsole(0) && dos::HandleIsConsole(1); }

// Through the keyboard BIOS, so that Ctrl+C is a key like any other.
void DiscardKeysAndWaitForKey() {
  while (KeyWaiting()) Int16(0x0000);
  Int16(0x0000);
}

}  // namespace taviko
