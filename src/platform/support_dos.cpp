/*
 * Makes DOS and BIOS calls through real-mode interrupts, and builds on them a reader for DOS
 * handles and the handling of interrupt vectors. The RunVector objects form a list that starts at
 * run_vectors. ChildVectors walks it to put the found vectors back and, when it goes, to install
 * the program's handlers again. The Ctrl-Break setting follows the same path, but only while one
 * is saved.
 */
#include "platform/support_dos.h"

#include <cstring>
#include <string>

#include "base/run_error.h"

namespace taviko::dos {
namespace {

class HandleStream final : public ReadStream {
 public:
  // `what` must not be null, as its first character is read: "" gives just "read" and "close" as
  // the places named in errors.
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
    // The limit also makes the count fit the 16 bits of CX. A caller may get less than it asked
    // for: with a limit of 512, a request for 4096 bytes reads at most 512.
    registers.ecx = static_cast<std::uint32_t>(size < max_read_ ? size : max_read_);
    registers.ds = SegmentOf(buffer);
    registers.edx = OffsetOf(buffer);
    registers = Int21(registers);
    if (registers.Carry()) Raise(ErrorKind::kDeviceIoError, read_where_);
    return registers.Ax();
  }
  void Close() override {
    // Cleared before the call, so that the destructor doesn't close the handle a second time when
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

// Real-mode code: IRET; MOV AL,3 + IRET.
alignas(16) const std::uint8_t kIgnoreCode[] = {0xCF};
// DOS takes the answer of a critical error handler from AL, where 3 means that the call is to
// fail.
alignas(16) const std::uint8_t kFailCode[] = {0xB0, 0x03, 0xCF};

RunVector* run_vectors = nullptr;
// Below 0 means that no setting is saved, and Ctrl-Break checking is then left alone.
int saved_break_checking = -1;

FarPointer FarPointerOf(const void* object) { return {OffsetOf(object), SegmentOf(object)}; }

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

void PointDsDx(RealModeRegisters& registers, const char* text) {
  registers.ds = SegmentOf(text);
  registers.edx = OffsetOf(text);
}

int DosVersion() {
  RealModeRegisters registers = Int21(0x3000);
  // DOS gives the major number in AL and the minor in AH, so 6.22 comes out as 622.
  return (registers.eax & 0xFF) * 100 + ((registers.eax >> 8) & 0xFF);
}

bool HandleIsConsole(int handle) {
  RealModeRegisters registers;
  registers.eax = 0x4400;
  registers.ebx = static_cast<std::uint32_t>(handle);
  registers = Int21(registers);
  if (registers.Carry()) return false;
  // Bit 7 marks a character device, and only then do bits 0 and 1 mean console input and output;
  // for a file the low bits hold a drive number.
  return (registers.edx & 0x80) != 0 && (registers.edx & 0x03) != 0;
}

FarPointer InterruptVector(int vector) {
  // The vector number goes into AL, so it must lie within 0 to 255: vector 0x23 makes AX 0x3523.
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

FarPointer IgnoreHandler() { return FarPointerOf(kIgnoreCode); }
FarPointer FailCriticalErrorHandler() { return FarPointerOf(kFailCode); }

// The old vector is read before the new one is set. The object joins the list and the hook is in
// place before the vector changes, so that PutBackAll covers it from the start.
RunVector::RunVector(int vector, FarPointer handler)
    : vector_(vector), saved_(InterruptVector(vector)), handler_(handler), next_(run_vectors) {
  run_vectors = this;
  SetEmergencyHook(ChildVectors::PutBackAll);
  SetInterruptVector(vector_, handler_);
}

RunVector::~RunVector() {
  SetInterruptVector(vector_, saved_);
  // Walks the links rather than the objects, so that the first entry is taken out in the same way
  // as a later one.
  for (RunVector** link = &run_vectors; *link != nullptr; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
}

void ChildVectors::PutBackAll() {
  // The newest entry comes first, so where two share a vector, the value found by the oldest is
  // written last and stays. The list is left as it is, so this can run more than once.
  for (RunVector* vector = run_vectors; vector != nullptr; vector = vector->next_)
    SetInterruptVector(vector->vector_, vector->saved_);
  if (saved_break_checking >= 0) SetBreakChecking(saved_break_checking);
}

ChildVectors::ChildVectors() { PutBackAll(); }

ChildVectors::~ChildVectors() {
  for (RunVector* vector = run_vectors; vector != nullptr; vector = vector->next_)
    SetInterruptVector(vector->vector_, vector->handler_);
  // Turns checking off again for the program; the saved setting stays for the next child.
  if (saved_break_checking >= 0) SetBreakChecking(0);
}

// Only records the value for PutBackAll and ChildVectors; it makes no DOS call itself.
void SetSavedBreakChecking(int setting) { saved_break_checking = setting; }
void ClearSavedBreakChecking() { saved_break_checking = -1; }

std::unique_ptr<ReadStream> HandleReader(std::uint16_t handle, std::uint16_t max_read,
                                         bool is_device, const char* what) {
  return std::make_unique<HandleStream>(handle, max_read, is_device, what);
}

}  // namespace taviko::dos
