#pragma once

#include <cstdint>
#include <memory>

#include "platform/file_system.h"
#include "real_mode.h"

// What the DOS platform files share: DOS and BIOS calls, interrupt vectors,
// the program's own real-mode handlers.
namespace taviko::dos {

// int 21h with `registers`; gives them back as DOS left them.
RealModeRegisters Int21(RealModeRegisters registers);
// int 21h with AX only.
RealModeRegisters Int21(std::uint16_t ax);
// int 10h (video BIOS).
RealModeRegisters Int10(RealModeRegisters registers);

// Copies a NUL-terminated text into the first (second) half of the
// transfer buffer and points DS:DX (ES:DI) of `registers` at the copy.
// False, with nothing copied, when the text and its NUL take more than
// half the buffer: DOS keeps its paths far shorter.
bool PointDsDx(RealModeRegisters& registers, const char* text);
bool PointEsDi(RealModeRegisters& registers, const char* text);

// Where in the transfer buffer a call puts what it does not pass by
// PointDsDx (the second half, as PointEsDi).
inline std::uint16_t SecondHalf() { return TransferSize() / 2; }

// Directory entry attributes.
inline constexpr std::uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolumeLabel = 0x08,
                              kDirectory = 0x10, kArchive = 0x20;

// DOS error codes.
inline constexpr std::uint16_t kFileNotFound = 2, kPathNotFound = 3, kTooManyOpenFiles = 4,
                               kAccessDenied = 5, kInvalidDrive = 15, kNotReady = 21;

// File calls on NUL-terminated paths (int 21h); each gives 0 when it worked,
// else DOS's error code (kPathNotFound for a path too long for DOS).
std::uint16_t DeleteFile(const char* path);                       // AH=41h
std::uint16_t RenameFile(const char* from, const char* to);       // AH=56h, within one drive
std::uint16_t MakeDirectory(const char* path);                    // AH=39h
std::uint16_t RemoveDirectory(const char* path);                  // AH=3Ah, only an empty one
std::uint16_t SetAttributes(const char* path, std::uint8_t set);  // AX=4301h
// Sets `attributes` to those of a file or directory (AX=4300h).
std::uint16_t GetAttributes(const char* path, std::uint8_t& attributes);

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

// The disk transfer area of a directory search (int 21h AH=4Eh/4Fh).
struct [[gnu::packed]] SearchRecord {
  std::uint8_t reserved[21];
  std::uint8_t attributes;
  std::uint16_t time;
  std::uint16_t date;
  std::uint32_t size;
  char name[13];
};
static_assert(sizeof(SearchRecord) == 43);

// A directory search: the disk transfer area lies in the transfer buffer
// while it lives (the one found before is put back at the end), and
// `record` holds a copy of it, written back before each Next, so that
// other calls may use the buffer in between.
class SearchArea {
 public:
  SearchArea();
  ~SearchArea();
  SearchArea(const SearchArea&) = delete;
  SearchArea& operator=(const SearchArea&) = delete;

  // Find first, with `attributes` beyond the ordinary files (a path whose
  // last component may hold * and ?), and find next. False when no (more)
  // entry matches; the record holds the entry found, its name terminated.
  bool First(const char* path, std::uint8_t attributes);
  bool Next();

  SearchRecord record{};

 private:
  // Takes the record from the disk transfer area; whether the call found one.
  bool Found(const RealModeRegisters& registers);

  std::uint16_t saved_offset_;
  std::uint16_t saved_segment_;
};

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
