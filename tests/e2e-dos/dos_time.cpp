// DOSTIME.EXE [SPIN]: writes the DOS time of day (int 21h AH=2Ch) to
// standard output as HH:MM:SS.hh and a line end. With SPIN it then works
// for a while in protected mode without calling DOS or the BIOS, and
// writes the time again: the timer's interrupts reach DOS meanwhile.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dos/real_mode.h"

namespace {

void WriteTime() {
  taviko::dos::RealModeRegisters registers;
  registers.eax = 0x2C00;
  taviko::dos::CallReal(0x21, registers);
  std::fprintf(stdout, "%02u:%02u:%02u.%02u\r\n", (registers.ecx >> 8) & 0xFF, registers.ecx & 0xFF,
               (registers.edx >> 8) & 0xFF, registers.edx & 0xFF);
}

bool TailIs(const char* word) {
  const char* psp = static_cast<const char*>(taviko::dos::RealPointer(taviko::dos::PspSegment()));
  std::size_t length = std::strlen(word);
  return psp[0x81] == ' ' && std::memcmp(psp + 0x82, word, length) == 0 &&
         psp[0x82 + length] == '\r';
}

}  // namespace

int main(int, char**) {
  WriteTime();
  if (TailIs("SPIN")) {
    volatile std::uint32_t counter = 0;
    for (std::uint32_t i = 0; i < 4000000; ++i) counter = counter + i;
    WriteTime();
  }
  return 0;
}
