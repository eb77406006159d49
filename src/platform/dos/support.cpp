/*
 * Wraps real-mode DOS and BIOS interrupts, passing paths, file data and search records through one
 * shared transfer buffer. A call's first path goes at the start, a second path or the search
 * record in the second half, so what lies there lasts only until the next call that uses the same
 * space. Replaced interrupt vectors form a linked list, which lets a child launch or an emergency
 * exit put the saved ones back together with the break setting.
 */
#include "platform/dos/support.h"

#include <cstring>
#include <string>

#include "base/run_error.h"

namespace taviko::dos {
namespace {

class HandleStream final : public ReadStream {
 public:
  HandleStream(std::uint16_t handle, std::uint16_t max_read, bool is_device, const char* what)
      : handle_(handle),
        max_read_(max_read),
        is_device_(is_device),
        read_where_(*what ? std::string("read ") + what : "read"),
        close_where_(*what ? std::string("close ") + what : "close") {}
  ~HandleStream() override {
    if (open_) CloseHandle();
  }
  HandleStream(const HandleStream&) = delete;
  HandleStream& operator=(const HandleStream&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    RealModeRegisters registers;
    registers.eax = 0x3F00;
    registers.ebx = handle_;
    // Cut to the smallest of the caller's size, max_read_ and the transfer buffer, so a large
    // request can come back short and the caller asks again.
    std::size_t most = max_read_ < TransferSize() ? max_read_ : TransferSize();
    registers.ecx = static_cast<std::uint32_t>(size < most ? size : most);
    registers.ds = TransferSegment();
    registers = Int21(registers);
    if (registers.Carry()) Raise(ErrorKind::kDeviceIoError, read_where_);
    std::memcpy(buffer, TransferBuffer(), registers.Ax());
    return registers.Ax();
  }
  void Close() override {
    // Cleared before the call, so that the destructor does not close the handle a second time when
    // this raises.
    open_ = false;
    if (!CloseHandle()) Raise(ErrorKind::kDeviceIoError, close_where_);
  }
  bool IsDevice() const override { return is_device_; }

 private:
  bool CloseHandle() {
    RealModeRegisters registers;
    registers.eax = 0x3E00;
    registers.ebx = handle_;
    return !Int21(registers).Carry();
  }

  std::uint16_t handle_;
  std::uint16_t max_read_;
  bool is_device_;
  std::string read_where_;
  std::string close_where_;
  bool open_ = true;
};

// Real-mode code, after the transfer buffer's data: IRET; MOV AL,3 + IRET.
constexpr std::uint8_t kHandlerCode[] = {0xCF, 0xB0, 0x03, 0xCF};
static_assert(sizeof kHandlerCode <= kTransferCodeSize);
constexpr std::uint16_t kIgnoreCode = 0, kFailCode = 1;

// Newest first, linked through next_.
RunVector* run_vectors = nullptr;
// -1 while there is no setting to put back.
int saved_break_checking = -1;

// The code goes behind the data area, where paths and reads do not overwrite it. Offset 0 lands on
// the lone IRET; offset 1 skips it and answers 3, "fail", to int 24h.
FarPointer HandlerAt(std::uint16_t at) {
  std::memcpy(TransferBuffer() + TransferSize(), kHandlerCode, sizeof kHandlerCode);
  return {static_cast<std::uint16_t>(TransferSize() + at), TransferSegment()};
}

// Copies `text` with its NUL to `at` in the transfer buffer, when it fits
// in half of it.
bool PutText(std::uint16_t at, const char* text) {
  std::size_t size = std::strlen(text) + 1;
  if (size > SecondHalf()) return false;
  std::memcpy(TransferBuffer() + at, text, size);
  return true;
}

void SetBreakChecking(int setting) {
  RealModeRegisters registers;
  registers.eax = 0x3301;
  registers.edx = static_cast<std::uint32_t>(setting);
  Int21(registers);
}

}  // namespace

RealModeRegisters Int21(RealModeRegisters registers) {
  CallReal(0x21, registers);
  return registers;
}

RealModeRegisters Int21(std::uint16_t ax) {
  RealModeRegisters registers;
  registers.eax = ax;
  return Int21(registers);
}

RealModeRegisters Int10(RealModeRegisters registers) {
  CallReal(0x10, registers);
  return registers;
}

// On false the registers are unchanged and the call must not be made.
bool PointDsDx(RealModeRegisters& registers, const char* text) {
  if (!PutText(0, text)) return false;
  registers.ds = TransferSegment();
  registers.edx = 0;
  return true;
}

// Uses the second half, so a path that PointDsDx placed stays intact for the same call.
bool PointEsDi(RealModeRegisters& registers, const char* text) {
  if (!PutText(SecondHalf(), text)) return false;
  registers.es = TransferSegment();
  registers.edi = SecondHalf();
  return true;
}

namespace {

// Returns 0 or the DOS error code from AX. A path too long for half the buffer gives kPathNotFound
// without asking DOS.
std::uint16_t PathCall(std::uint32_t ax, const char* path, std::uint32_t cx = 0) {
  RealModeRegisters registers;
  registers.eax = ax;
  registers.ecx = cx;
  if (!PointDsDx(registers, path)) return kPathNotFound;
  registers = Int21(registers);
  return registers.Carry() ? registers.Ax() : std::uint16_t{0};
}

}  // namespace

std::uint16_t DeleteFile(const char* path) { return PathCall(0x4100, path); }
std::uint16_t MakeDirectory(const char* path) { return PathCall(0x3900, path); }
std::uint16_t RemoveDirectory(const char* path) { return PathCall(0x3A00, path); }
// Replaces the old attributes instead of adding to them, so 0 clears them.
std::uint16_t SetAttributes(const char* path, std::uint8_t set) {
  return PathCall(0x4301, path, set);
}

// DOS refuses a target name that exists, which KeptDosFiles::Keep relies on to leave an earlier
// kept file alone.
std::uint16_t RenameFile(const char* from, const char* to) {
  RealModeRegisters registers;
  registers.eax = 0x5600;
  if (!PointDsDx(registers, from) || !PointEsDi(registers, to)) return kPathNotFound;
  registers = Int21(registers);
  return registers.Carry() ? registers.Ax() : std::uint16_t{0};
}

// `attributes` is written only on success.
std::uint16_t GetAttributes(const char* path, std::uint8_t& attributes) {
  RealModeRegisters registers;
  registers.eax = 0x4300;
  if (!PointDsDx(registers, path)) return kPathNotFound;
  registers = Int21(registers);
  if (registers.Carry()) return registers.Ax();
  attributes = static_cast<std::uint8_t>(registers.ecx);
  return 0;
}

// Saves the current disk transfer address, then points it at the second half, clear of the path
// that First puts in the first. The destructor restores it, so nested areas must end in reverse
// order.
SearchArea::SearchArea() {
  RealModeRegisters registers = Int21(0x2F00);
  saved_offset_ = static_cast<std::uint16_t>(registers.ebx);
  saved_segment_ = registers.es;
  registers = RealModeRegisters();
  registers.eax = 0x1A00;
  registers.ds = TransferSegment();
  registers.edx = SecondHalf();
  Int21(registers);
}

SearchArea::~SearchArea() {
  RealModeRegisters registers;
  registers.eax = 0x1A00;
  registers.ds = saved_segment_;
  registers.edx = saved_offset_;
  Int21(registers);
}

bool SearchArea::First(const char* path, std::uint8_t attributes) {
  RealModeRegisters registers;
  registers.eax = 0x4E00;
  registers.ecx = attributes;
  return PointDsDx(registers, path) && Found(Int21(registers));
}

bool SearchArea::Next() {
  // DOS keeps its place in the search inside this record, and other calls may have overwritten the
  // buffer since, so it is put back before asking for more.
  std::memcpy(TransferBuffer() + SecondHalf(), &record, sizeof record);
  return Found(Int21(0x4F00));
}

// The record is meaningful only when this returns true.
bool SearchArea::Found(const RealModeRegisters& registers) {
  std::memcpy(&record, TransferBuffer() + SecondHalf(), sizeof record);
  record.name[sizeof record.name - 1] = '\0';
  return !registers.Carry();
}

int DosVersion() {
  RealModeRegisters registers = Int21(0x3000);
  // AL holds the major and AH the minor number: 3 and 30 give 330.
  return (registers.eax & 0xFF) * 100 + ((registers.eax >> 8) & 0xFF);
}

bool HandleIsConsole(int handle) {
  RealModeRegisters registers;
  registers.eax = 0x4400;
  registers.ebx = static_cast<std::uint32_t>(handle);
  registers = Int21(registers);
  if (registers.Carry()) return false;
  // Bit 7 marks a device, bits 0 and 1 console input and output; a handle redirected to a file
  // gives false.
  return (registers.edx & 0x80) != 0 && (registers.edx & 0x03) != 0;
}

FarPointer InterruptVector(int vector) {
  RealModeRegisters registers = Int21(static_cast<std::uint16_t>(0x3500 | vector));
  return {static_cast<std::uint16_t>(registers.ebx), registers.es};
}

void SetInterruptVector(int vector, FarPointer handler) {
  RealModeRegisters registers;
  registers.eax = static_cast<std::uint32_t>(0x2500 | vector);
  registers.ds = handler.segment;
  registers.edx = handler.offset;
  Int21(registers);
}

FarPointer IgnoreHandler() { return HandlerAt(kIgnoreCode); }
FarPointer FailCriticalErrorHandler() { return HandlerAt(kFailCode); }

RunVector::RunVector(int vector, FarPointer handler)
    : vector_(vector), saved_(InterruptVector(vector)), handler_(handler), next_(run_vectors) {
  // Linked and hooked before the vector changes, so an emergency exit from here on can restore it.
  run_vectors = this;
  SetEmergencyHook(ChildVectors::PutBackAll);
  SetInterruptVector(vector_, handler_);
}

RunVector::~RunVector() {
  SetInterruptVector(vector_, saved_);
  // Walks the links themselves, so the head and a middle entry are unlinked the same way.
  for (RunVector** link = &run_vectors; *link != nullptr; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
}

// Goes from newest to oldest: if two entries replaced the same vector, the value saved first is
// set last and stands. The list stays linked for the destructor below.
void ChildVectors::PutBackAll() {
  for (RunVector* vector = run_vectors; vector != nullptr; vector = vector->next_)
    SetInterruptVector(vector->vector_, vector->saved_);
  if (saved_break_checking >= 0) SetBreakChecking(saved_break_checking);
}

// Lives around EXEC, so the child runs with the vectors and break setting from before the run.
ChildVectors::ChildVectors() { PutBackAll(); }

ChildVectors::~ChildVectors() {
  for (RunVector* vector = run_vectors; vector != nullptr; vector = vector->next_)
    SetInterruptVector(vector->vector_, vector->handler_);
  // Back to off for the rest of the run; the saved setting stays for the next restore.
  if (saved_break_checking >= 0) SetBreakChecking(0);
}

void SetSavedBreakChecking(int setting) { saved_break_checking = setting; }
void ClearSavedBreakChecking() { saved_break_checking = -1; }

// The stream owns the handle from here and closes it when destroyed, also when the caller raises
// after this.
std::unique_ptr<ReadStream> HandleReader(std::uint16_t handle, std::uint16_t max_read,
                                         bool is_device, const char* what) {
  return std::make_unique<HandleStream>(handle, max_read, is_device, what);
}

}  // namespace taviko::dos
