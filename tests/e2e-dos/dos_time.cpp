// DOSTIME.EXE: writes the DOS time of day (int 21h AH=2Ch) to standard
// output as HH:MM:SS.hh and a line end.
#include <cstdio>

#include "dos/real_mode.h"

int main(int, char**) {
  taviko::dos::RealModeRegisters registers;
  registers.eax = 0x2C00;
  taviko::dos::CallReal(0x21, registers);
  std::fprintf(stdout, "%02u:%02u:%02u.%02u\r\n", (registers.ecx >> 8) & 0xFF, registers.ecx & 0xFF,
               (registers.edx >> 8) & 0xFF, registers.edx & 0xFF);
  return 0;
}
