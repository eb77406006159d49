// CMOVcc for processors before the Pentium Pro: Debian's 32-bit runtime
// libraries are built for i686 and use it.

#include "dos/cpu_emulation.h"

namespace taviko::dos {
namespace {

constexpr std::uint32_t kCarry = 1u << 0, kParity = 1u << 2, kZero = 1u << 6, kSign = 1u << 7,
                        kOverflow = 1u << 11;

bool ConditionHolds(int code, std::uint32_t flags) {
  bool carry = flags & kCarry, zero = flags & kZero, sign = flags & kSign,
       overflow = flags & kOverflow, parity = flags & kParity;
  // The conditions in opcode order, each followed by its negation.
  const bool conditions[8] = {overflow,
                              carry,
                              zero,
                              carry || zero,
                              sign,
                              parity,
                              sign != overflow,
                              zero || sign != overflow};
  return conditions[code >> 1] != ((code & 1) != 0);
}

// The general registers in encoding order.
constexpr std::uint32_t CpuFrame::*kRegisters[8] = {&CpuFrame::eax, &CpuFrame::ecx, &CpuFrame::edx,
                                                    &CpuFrame::ebx, &CpuFrame::esp, &CpuFrame::ebp,
                                                    &CpuFrame::esi, &CpuFrame::edi};

// cppcheck-suppress constParameter
std::uint32_t* Register(CpuFrame& frame, int number) { return &(frame.*kRegisters[number]); }

std::uint32_t RegisterValue(CpuFrame& frame, int number) {
  // A frame that the IDT's entry pushed on the interrupted stack holds the
  // ESP that PUSHAD saw (at the vector): the interrupted code's ESP points
  // just above the EIP, CS and EFLAGS that the processor pushed. The DPMI
  // exception handler copies the frame and gives the interrupted ESP.
  if (number == 4) {
    if (frame.esp != static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&frame.vector)))
      return frame.esp;
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&frame.words[3]));
  }
  return *Register(frame, number);
}

template <typename T>
T Fetch(const std::uint8_t*& code) {
  T value;
  __builtin_memcpy(&value, code, sizeof value);
  code += sizeof value;
  return value;
}

std::uint32_t EffectiveAddress(CpuFrame& frame, int mod, int rm, const std::uint8_t*& code) {
  std::uint32_t address = 0;
  if (rm == 4) {
    std::uint8_t sib = *code++;
    int scale = sib >> 6, index = (sib >> 3) & 7, base = sib & 7;
    if (index != 4) address = RegisterValue(frame, index) << scale;
    if (base == 5 && mod == 0) {
      address += Fetch<std::uint32_t>(code);
    } else {
      address += RegisterValue(frame, base);
    }
  } else if (rm == 5 && mod == 0) {
    address = Fetch<std::uint32_t>(code);
  } else {
    address = RegisterValue(frame, rm);
  }
  if (mod == 1)
    address += static_cast<std::uint32_t>(static_cast<std::int32_t>(Fetch<std::int8_t>(code)));
  if (mod == 2) address += Fetch<std::uint32_t>(code);
  return address;
}

}  // namespace

bool EmulateInstruction(CpuFrame& frame, std::uint32_t tls_offset) {
  std::uint32_t& eip = frame.words[0];
  const std::uint8_t* code =
      reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(eip));
  bool operand16 = false;
  std::uint32_t segment_offset = 0;
  for (;; ++code) {
    if (*code == 0x66) {
      operand16 = true;
    } else if (*code == 0x65) {
      segment_offset = tls_offset;
    } else if (*code != 0x26 && *code != 0x2E && *code != 0x36 && *code != 0x3E && *code != 0x64) {
      break;
    }
  }
  if (code[0] != 0x0F || (code[1] & 0xF0) != 0x40) return false;
  int condition = code[1] & 0x0F;
  std::uint8_t modrm = code[2];
  code += 3;
  int mod = modrm >> 6, reg = (modrm >> 3) & 7, rm = modrm & 7;
  if (reg == 4) return false;
  std::uint32_t value;
  if (mod == 3) {
    value = RegisterValue(frame, rm);
  } else {
    std::uint32_t address = EffectiveAddress(frame, mod, rm, code) + segment_offset;
    const void* source = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address));
    value = operand16 ? *static_cast<const std::uint16_t*>(source)
                      : *static_cast<const std::uint32_t*>(source);
  }
  if (ConditionHolds(condition, frame.words[2])) {
    std::uint32_t* target = Register(frame, reg);
    *target = operand16 ? (*target & 0xFFFF0000u) | (value & 0xFFFF) : value;
  }
  eip = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(code));
  return true;
}

}  // namespace taviko::dos
