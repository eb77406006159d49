// HOG.EXE SPARE PROGRAM: runs PROGRAM (an .EXE, with no command tail) with
// SPARE paragraphs of memory beyond what DOS needs to load it: everything
// else is allocated first. Ends with PROGRAM's exit status, 254 when it
// cannot be run.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dos/real_mode.h"

namespace {

using taviko::dos::CallReal;
using taviko::dos::RealModeRegisters;

constexpr std::uint32_t kEnvironmentParagraphs = 64;

// The words of the command tail.
std::vector<std::string> Words() {
  const char* psp = static_cast<const char*>(taviko::dos::RealPointer(taviko::dos::PspSegment()));
  std::vector<std::string> words(1);
  for (int at = 0x81; at < 0x100 && psp[at] != '\r'; ++at) {
    if (psp[at] != ' ') {
      words.back().push_back(psp[at]);
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  return words;
}

// Puts `path` with its NUL at the start of the transfer buffer (DS:DX).
void PutPath(RealModeRegisters& registers, const std::string& path) {
  std::memcpy(taviko::dos::TransferBuffer(), path.c_str(), path.size() + 1);
  registers.ds = taviko::dos::TransferSegment();
  registers.edx = 0;
}

// The paragraphs DOS needs to load an .EXE: its load module and minimum
// allocation, from the MZ header.
std::uint32_t LoadParagraphs(const std::string& path) {
  RealModeRegisters registers;
  registers.eax = 0x3D00;
  PutPath(registers, path);
  CallReal(0x21, registers);
  if (registers.Carry()) return 0;
  std::uint16_t handle = registers.Ax();
  std::uint16_t header[16] = {};
  registers = {};
  registers.eax = 0x3F00;
  registers.ebx = handle;
  registers.ecx = sizeof header;
  registers.ds = taviko::dos::TransferSegment();
  CallReal(0x21, registers);
  std::memcpy(header, taviko::dos::TransferBuffer(), sizeof header);
  registers = {};
  registers.eax = 0x3E00;
  registers.ebx = handle;
  CallReal(0x21, registers);
  std::uint32_t file_bytes = header[2] * 512u - (header[1] != 0 ? 512u - header[1] : 0u);
  return (file_bytes + 15) / 16 - header[4] + header[5] + 16;
}

}  // namespace

int main(int, char**) {
  std::vector<std::string> words = Words();
  if (words.size() < 2) return 254;
  std::uint32_t spare = 0;
  for (char digit : words[0]) spare = spare * 10 + static_cast<std::uint32_t>(digit - '0');
  const std::string& program = words[1];
  std::uint32_t needed = LoadParagraphs(program);
  if (needed == 0) return 254;
  RealModeRegisters registers;
  registers.eax = 0x4800;
  registers.ebx = 0xFFFF;
  CallReal(0x21, registers);
  std::uint32_t largest = registers.ebx & 0xFFFF;
  std::uint32_t keep = needed + kEnvironmentParagraphs + spare;
  if (largest > keep) {
    registers = {};
    registers.eax = 0x4800;
    registers.ebx = largest - keep;
    CallReal(0x21, registers);
  }
  // The path, then EXEC's block at 256, an empty tail at 272 and a blank
  // FCB at 288 in the transfer buffer.
  if (program.size() >= 256) return 254;
  std::uint16_t segment = taviko::dos::TransferSegment();
  char* buffer = taviko::dos::TransferBuffer();
  const std::uint16_t exec[7] = {0, 272, segment, 288, segment, 288, segment};
  std::memcpy(buffer + 256, exec, sizeof exec);
  std::memcpy(buffer + 272, "\0\r", 2);
  std::memset(buffer + 288, 0, 16);
  registers = {};
  registers.eax = 0x4B00;
  PutPath(registers, program);
  registers.es = segment;
  registers.ebx = 256;
  CallReal(0x21, registers);
  if (registers.Carry()) return 254;
  registers = {};
  registers.eax = 0x4D00;
  CallReal(0x21, registers);
  return registers.eax & 0xFF;
}
