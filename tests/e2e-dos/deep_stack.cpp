// DEEP.EXE [ADDRESS | EXEC]: recurses without end, calling DOS at every level,
// until the stack runs out; the runtime then ends it with exit status 255.
// With ADDRESS it instead hands DOS, as a program that forgot the transfer
// buffer would, the real-mode address of a text of its own in DS:DX to
// write on standard output; with EXEC that of an EXEC block of its own in
// ES:BX (to run C:\NONE.EXE). Where real mode cannot reach the image
// (above the first megabyte, as the start-up puts it) no such address
// exists: it writes ABOVE and ends with status 0.
#include <cstdint>
#include <cstring>

#include "dos/real_mode.h"

namespace {

std::uint32_t Descend(std::uint32_t depth);
// Called through a pointer, so that the compiler keeps every level.
std::uint32_t (*volatile next_level)(std::uint32_t) = Descend;

std::uint32_t Descend(std::uint32_t depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  taviko::dos::RealModeRegisters registers;
  registers.eax = 0x2C00;
  taviko::dos::CallReal(0x21, registers);
  return next_level(depth + 1) * 3 + static_cast<std::uint32_t>(frame[0]);
}

bool TailIs(const char* word) {
  const char* psp = static_cast<const char*>(taviko::dos::RealPointer(taviko::dos::PspSegment()));
  std::size_t length = std::strlen(word);
  return psp[0x81] == ' ' && std::memcmp(psp + 0x82, word, length) == 0 &&
         psp[0x82 + length] == '\r';
}

const char kText[] = "not refused\r\n";
const std::uint16_t kExecBlock[7] = {};

// The real-mode segment and offset of an object of the image, computed by
// hand (the runtime offers no such thing); false where real mode cannot
// reach it.
bool RealAddress(const void* object, std::size_t size, std::uint16_t& segment,
                 std::uint32_t& offset) {
  // The image's linear address: LinearPointer(0) is 0 less it.
  std::uint32_t image = 0u - reinterpret_cast<std::uintptr_t>(taviko::dos::LinearPointer(0));
  std::uint32_t linear = image + reinterpret_cast<std::uintptr_t>(object);
  if (linear + size > 0x100000) return false;
  segment = static_cast<std::uint16_t>(linear >> 4);
  offset = linear & 15;
  return true;
}

int HandImageAddress(bool exec) {
  taviko::dos::RealModeRegisters registers;
  bool reachable;
  if (exec) {
    std::memcpy(taviko::dos::TransferBuffer(), "C:\\NONE.EXE", 12);
    registers.eax = 0x4B00;
    registers.ds = taviko::dos::TransferSegment();
    reachable = RealAddress(kExecBlock, sizeof kExecBlock, registers.es, registers.ebx);
  } else {
    registers.eax = 0x4000;
    registers.ebx = 1;
    registers.ecx = sizeof kText - 1;
    reachable = RealAddress(kText, sizeof kText, registers.ds, registers.edx);
  }
  if (!reachable) {
    taviko::dos::WriteHandle(1, "ABOVE\r\n", 7);
    return 0;
  }
  taviko::dos::CallReal(0x21, registers);
  return 1;
}

}  // namespace

int main(int, char**) {
  if (TailIs("ADDRESS") || TailIs("EXEC")) return HandImageAddress(TailIs("EXEC"));
  return static_cast<int>(Descend(0) & 0x7F);
}
