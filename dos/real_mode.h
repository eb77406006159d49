#pragma once

#include <cstdint>

// The DOS program's way to DOS and the BIOS: interrupts issued in real mode
// by the start-up, and the addresses that real-mode code uses.
namespace taviko::dos {

// A register set for a real-mode interrupt (as DPMI's call structure
// without CS:IP and SS:SP); its layout is R_* of startup.inc.
struct RealModeRegisters {
  std::uint32_t edi = 0, esi = 0, ebp = 0, reserved = 0;
  std::uint32_t ebx = 0, edx = 0, ecx = 0, eax = 0;
  std::uint16_t flags = 0x0202, es = 0, ds = 0, fs = 0, gs = 0, padding = 0;

  bool Carry() const { return (flags & 1) != 0; }
  std::uint16_t Ax() const { return static_cast<std::uint16_t>(eax); }
};

// Issues interrupt `vector` in real mode with `registers`, and updates them
// with what the handler returned. Cannot fail.
void CallReal(int vector, RealModeRegisters& registers);

// The linear address of an object of the program (all of it lies in the
// first megabyte), and the object at a linear address.
std::uint32_t LinearAddress(const volatile void* object);
void* AtLinear(std::uint32_t linear);
inline std::uint16_t SegmentOf(const volatile void* object) {
  return static_cast<std::uint16_t>(LinearAddress(object) >> 4);
}
inline std::uint16_t OffsetOf(const volatile void* object) {
  return static_cast<std::uint16_t>(LinearAddress(object) & 15);
}

// The segment of the program's PSP.
std::uint16_t PspSegment();

// Ends the program with `status` at once (int 21h AH=4Ch), without
// unwinding and without the exit handlers; the emergency hook runs first.
[[noreturn]] void Exit(int status);

// Run before the program ends without unwinding (a processor exception, an
// unhandled C++ exception): puts back what DOS does not restore itself, such
// as interrupt vectors that point into the program.
void SetEmergencyHook(void (*hook)());

// Writes text to the DOS standard error handle (the console).
void WriteStandardError(const char* text);

}  // namespace taviko::dos
