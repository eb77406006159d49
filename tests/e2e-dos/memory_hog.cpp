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
  const char* psp =
      static_cast<const char*>(taviko::dos::AtLinear(taviko::dos::PspSegment() * 16u));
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

// The paragraphs DOS needs to load an .EXE: its load module and minimum
// allocation, from the MZ header.
std::uint32_t LoadParagraphs(const std::string& path) {
  RealModeRegisters registers;
  registers.eax = 0x3D00;
  registers.ds = taviko::dos::SegmentOf(path.c_str());
  registers.edx = taviko::dos::OffsetOf(path.c_str());
  CallReal(0x21, registers);
  if (registers.Carry()) return 0;
  std::uint16_t handle = registers.Ax();
  std::uint16_t header[16] = {};
  registers = {};
  registers.eax = 0x3F00;
  registers.ebx = handle;
  registers.ecx = sizeof header;
  registers.ds = taviko::dos::SegmentOf(header);
  registers.edx = taviko::dos::OffsetOf(header);
  CallReal(0x21, registers);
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
  static char tail[] = "\0\r";
  static const char fcb[16] = {};
  struct {
    std::uint16_t environment, tail_offset, tail_segment, fcb1_offset, fcb1_segment, fcb2_offset,
        fcb2_segment;
  } exec{0,
         taviko::dos::OffsetOf(tail),
         taviko::dos::SegmentOf(tail),
         taviko::dos::OffsetOf(fcb),
         taviko::dos::SegmentOf(fcb),
         taviko::dos::OffsetOf(fcb),
         taviko::dos::SegmentOf(fcb)};
  registers = {};
  registers.eax = 0x4B00;
  registers.ds = taviko::dos::SegmentOf(program.c_str());
  registers.edx = taviko::dos::OffsetOf(program.c_str());
  registers.es = taviko::dos::SegmentOf(&exec);
  registers.ebx = taviko::dos::OffsetOf(&exec);
  CallReal(0x21, registers);
  if (registers.Carry()) return 254;
  registers = {};
  registers.eax = 0x4D00;
  CallReal(0x21, registers);
  return registers.eax & 0xFF;
}
