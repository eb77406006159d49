#pragma once

#include <cstdint>
#include <string_view>

namespace taviko {

// What the DOS program's real-mode start-up finds out about the machine
// before it switches to protected mode (dos/start.asm makes the same
// decision in assembly, with the same messages).
struct MachineProbe {
  std::uint16_t flags_after_clearing = 0;  // FLAGS read back after clearing bits 12-15
  std::uint16_t flags_after_setting = 0;   // FLAGS read back after setting bits 12-15
  std::uint16_t machine_status = 0;        // the machine status word (SMSW, low word of CR0)
  std::uint16_t fpu_status = 0;            // FNSTSW after FNINIT (not probed when EM is set)
};

enum class MachineFit {
  kFits,              // a 386 or later in real mode
  kNeeds386,          // an 8086/8088 (bits 12-15 stay set) or a 286 (they stay clear)
  kNeedsPlainDos,     // protection enabled: virtual 8086 mode under a memory manager
  kNeedsCoprocessor,  // coprocessor emulation on (EM), or no coprocessor answers
};

MachineFit CheckMachine(const MachineProbe& probe);

// The one-line message with which the program refuses to run (it then ends
// with exit status 255); empty for kFits.
std::string_view RefusalMessage(MachineFit fit);

}  // namespace taviko
