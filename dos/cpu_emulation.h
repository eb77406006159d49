#pragma once

#include <cstdint>

namespace taviko::dos {

// What the interrupt entry leaves on the stack: the registers as PUSHAD
// stores them, the vector, then what the processor pushed (an error code
// for some exceptions, then EIP, CS, EFLAGS). The DPMI exception handler
// builds a copy of the same form, with the interrupted ESP in `esp`.
struct CpuFrame {
  std::uint32_t edi, esi, ebp, esp, ebx, edx, ecx, eax;
  std::uint32_t vector;
  std::uint32_t words[4];

  bool HasErrorCode() const {
    return vector == 8 || (vector >= 10 && vector <= 14) || vector == 17;
  }
};

// Carries out the instruction at the frame's EIP when it is one that this
// processor lacks and the runtime libraries use (CMOVcc), and moves EIP past
// it. Returns false for any other instruction. `tls_offset` is where GS
// points in the image.
bool EmulateInstruction(CpuFrame& frame, std::uint32_t tls_offset);

}  // namespace taviko::dos
