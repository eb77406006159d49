/*
 * Turns a MachineProbe into one verdict by testing processor, mode and coprocessor in that order,
 * and gives each refusal its text.
 */
#include "platform/machine_check.h"

namespace taviko {

MachineFit CheckMachine(const MachineProbe& probe) {
  constexpr std::uint16_t kHighFlags = 0xF000;
  constexpr std::uint16_t kProtectionEnable = 0x0001;
  constexpr std::uint16_t kEmulateCoprocessor = 0x0004;
  if ((probe.flags_after_clearing & kHighFlags) == kHighFlags) return MachineFit::kNeeds386;
  if ((probe.flags_after_setting & kHighFlags) == 0) return MachineFit::kNeeds386;
  // Tested after the processor, because an 8086 has no machine status word and the probe may hold
  // garbage there.
  if ((probe.machine_status & kProtectionEnable) != 0) return MachineFit::kNeedsPlainDos;
  // FNINIT clears the status word of a coprocessor that is present, so a value other than 0 means
  // none answered.
  if ((probe.machine_status & kEmulateCoprocessor) != 0 || probe.fpu_status != 0)
    return MachineFit::kNeedsCoprocessor;
  return MachineFit::kFits;
}

std::string_view RefusalMessage(MachineFit fit) {
  switch (fit) {
    case MachineFit::kNeeds386:
      return "TAVIKO needs an 80386 or later processor.";
    case MachineFit::kNeedsPlainDos:
      return "TAVIKO needs DOS without a memory manager (EMM386, JEMM or a Windows DOS box).";
    case MachineFit::kNeedsCoprocessor:
      return "TAVIKO needs a math coprocessor (an 80387, or an 80486DX or later).";
    case MachineFit::kFits:
      break;
  }
  return {};
}

}  // namespace taviko
