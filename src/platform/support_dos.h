#pragma once

#include <cstdint>
#include <memory>

#include "dos/real_mode.h"
#include "platform/file_system.h"

// What the DOS platform files share: DOS and BIOS calls, interrupt vectors,
// the program's own real-mode handlers.
namespace taviko::dos {

// int 21h with `registers`; gives them back as DOS left them.
RealModeRegisters Int21(RealModeRegisters registers);
// int 21h with AX only.
RealModeRegisters Int21(std::uint16_t ax);
// int 10h (video BIOS).
RealModeRegisters Int10(RealModeRegisters registers);

// Points DS:DX of `registers` at a NUL-terminated text.
void PointDsDx(RealModeRegisters& registers, const char* text);

// The DOS version, major * 100 + minor.
int DosVersion();

// Whether DOS handle `handle` is the console device (IOCTL 4400h: a
// character device that is the console's input or output).
bool HandleIsConsole(int handle);

// A DOS handle open for reading (int 21h AH=3Fh), at most `max_read` bytes
// a call; closed when it goes if Close was not called. A read or close that
// DOS refuses raises kDeviceIoError, where "read" or "close" and then
// `what` (if not empty).
std::unique_ptr<ReadStream> HandleReader(std::uint16_t handle, std::uint16_t max_read,
                                         bool is_device, const char* what);

// A far pointer as DOS hands it over (offset, segment).
struct FarPointer {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
};

FarPointer InterruptVector(int vector);
void SetInterruptVector(int vector, FarPointer handler);

// Real-mode handlers of the program's own: one that returns at once (for
// Ctrl+C and Ctrl+Break) and one that fails a critical disk error at once.
FarPointer IgnoreHandler();
FarPointer FailCriticalErrorHandler();

// An interrupt vector that the program points at its own handler for the
// whole run, and puts back for a child and at the end.
class RunVector {
 public:
  RunVector(int vector, FarPointer handler);
  ~RunVector();
  RunVector(const RunVector&) = delete;
  RunVector& operator=(const RunVector&) = delete;

 private:
  friend class ChildVectors;
  int vector_;
  FarPointer saved_;
  FarPointer handler_;
  RunVector* next_;
};

// While one exists, every RunVector holds the vector it found, and DOS's
// Ctrl-Break checking is the user's own setting; as a child runs.
class ChildVectors {
 public:
  ChildVectors();
  ~ChildVectors();
  ChildVectors(const ChildVectors&) = delete;
  ChildVectors& operator=(const ChildVectors&) = delete;

  // Puts back what the RunVectors found and the user's Ctrl-Break setting;
  // also the program's last act when it ends without unwinding.
  static void PutBackAll();
};

// The user's Ctrl-Break checking, kept while the program holds it off.
void SetSavedBreakChecking(int setting);
void ClearSavedBreakChecking();

}  // namespace taviko::dos
