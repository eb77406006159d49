// PROBE.EXE [BREAK]: writes what a program that TAVIKO.EXE starts can see
// of the state that the program hands over: its command tail (the length
// byte and the text up to the carriage return), DOS's Ctrl-Break checking,
// the vectors of int 1Bh, 23h and 24h, and its COMSPEC. With the tail BREAK
// it first turns Ctrl-Break checking on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "dos/real_mode.h"

namespace {

using taviko::dos::CallReal;
using taviko::dos::RealModeRegisters;

RealModeRegisters Dos(std::uint32_t ax, std::uint32_t dx = 0) {
  RealModeRegisters registers;
  registers.eax = ax;
  registers.edx = dx;
  CallReal(0x21, registers);
  return registers;
}

}  // namespace

int main(int, char**) {
  const auto* psp =
      static_cast<const unsigned char*>(taviko::dos::RealPointer(taviko::dos::PspSegment()));
  char tail[128] = {};
  int length = 0;
  for (int at = 0x81; at < 0x100 && psp[at] != '\r'; ++at)
    tail[length++] = static_cast<char>(psp[at]);
  if (std::strcmp(tail, " BREAK") == 0) Dos(0x3301, 1);
  std::fprintf(stdout, "TAIL=%u:%s\r\n", psp[0x80], tail);
  std::fprintf(stdout, "BREAK=%u\r\n", Dos(0x3300).edx & 0xFF);
  for (int vector : {0x1B, 0x23, 0x24}) {
    RealModeRegisters registers = Dos(0x3500u | static_cast<std::uint32_t>(vector));
    std::fprintf(stdout, "INT%X=%04X:%04X\r\n", vector, registers.es, registers.ebx & 0xFFFF);
  }
  const char* comspec = std::getenv("COMSPEC");
  std::fprintf(stdout, "COMSPEC=%s\r\n", comspec != nullptr ? comspec : "");
  return 0;
}
