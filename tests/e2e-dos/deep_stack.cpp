// DEEP.EXE: recurses without end, calling DOS at every level, until the
// stack runs out; the runtime then ends it with exit status 255.
#include <cstdint>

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

}  // namespace

int main(int, char**) { return static_cast<int>(Descend(0) & 0x7F); }
