#pragma once

#include <cstddef>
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
// with what the handler returned. Real mode reaches no address of the
// image (it lies above the first megabyte): what a call reads or writes
// goes through the transfer buffer. Cannot fail.
void CallReal(int vector, RealModeRegisters& registers);

// The image's pointer to linear address `linear` of conventional memory
// (video memory, the BIOS data area, the PSP, the environment, DOS's memory
// blocks, the transfer buffer), wherever the image lies: its segments have
// a 4 GB limit, so the image offset wraps round to the address.
void* LinearPointer(std::uint32_t linear);
inline void* RealPointer(std::uint16_t segment, std::uint16_t offset = 0) {
  return LinearPointer(segment * 16u + offset);
}

// The transfer buffer: conventional memory of the start-up's through which
// every call that takes an address passes its data, since no address of
// the image is valid in real mode. Its data part is TransferSize() bytes
// from offset 0 of TransferSegment(); each call may use all of it. The
// kTransferCodeSize bytes after it hold the program's own real-mode code
// (interrupt handlers), which the data never overwrite.
inline constexpr std::uint16_t kTransferCodeSize = 16;
char* TransferBuffer();
std::uint16_t TransferSegment();
std::uint16_t TransferSize();

// Writes `size` bytes to DOS handle `handle` (int 21h AH=40h) through the
// transfer buffer, a piece of its size at a time; stops at the first piece
// that DOS refuses or writes short. Failures are not reported.
void WriteHandle(std::uint16_t handle, const void* data, std::size_t size);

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
