// The image's run-time start: thread-local storage, the IDT, the global
// constructors, main and the exit handlers; CPU exceptions.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dos/cpu_emulation.h"
#include "dos/real_mode.h"
#include "dos/startup_layout.h"

namespace {

// What the start-up hands over (startup.inc).
struct [[gnu::packed]] StartupBlock {
  // Linear address of the image's offset 0: added to an image offset it gives a linear address,
  // subtracted from a linear address it gives an image offset.
  std::uint32_t image_linear;
  std::uint32_t stub_linear;
  std::uint16_t psp_segment;
  std::uint16_t mode;
  std::uint32_t call_real_offset;
  std::uint16_t call_real_selector;
  std::uint16_t padding2;
  std::uint32_t exit_offset;
  std::uint16_t exit_selector;
  std::uint16_t padding3;
  // The limit and base are filled in by SetUpInterrupts, and only when the image has an IDT of its
  // own.
  std::uint16_t idt_limit;
  std::uint32_t idt_base;
  std::uint16_t padding4;
  std::uint16_t transfer_segment;
  std::uint16_t transfer_size;
  std::uint32_t transfer_linear;
  // Counted in paragraphs of 16 bytes, the unit that DOS takes in BX.
  std::uint16_t keep_paragraphs;
  std::uint16_t padding5;
  std::uint32_t memory_size;
};

namespace layout = taviko::dos::startup;
using taviko::dos::RealModeRegisters;
// The start-up reaches these fields by the constants of the layout header, so a field that moves
// on one side only must stop the build.
static_assert(offsetof(StartupBlock, image_linear) == layout::SB_IMAGE_LINEAR);
static_assert(offsetof(StartupBlock, stub_linear) == layout::SB_STUB_LINEAR);
static_assert(offsetof(StartupBlock, psp_segment) == layout::SB_PSP);
static_assert(offsetof(StartupBlock, mode) == layout::SB_MODE);
static_assert(offsetof(StartupBlock, call_real_offset) == layout::SB_CALL_REAL);
static_assert(offsetof(StartupBlock, call_real_selector) == layout::SB_CALL_REAL + 4);
static_assert(offsetof(StartupBlock, exit_offset) == layout::SB_EXIT);
static_assert(offsetof(StartupBlock, exit_selector) == layout::SB_EXIT + 4);
static_assert(offsetof(StartupBlock, idt_limit) == layout::SB_IDTR);
static_assert(offsetof(StartupBlock, idt_base) == layout::SB_IDTR + 2);
static_assert(offsetof(StartupBlock, transfer_segment) == layout::SB_TRANSFER_SEGMENT);
static_assert(offsetof(StartupBlock, transfer_size) == layout::SB_TRANSFER_SIZE);
static_assert(offsetof(StartupBlock, transfer_linear) == layout::SB_TRANSFER_LINEAR);
static_assert(offsetof(StartupBlock, keep_paragraphs) == layout::SB_KEEP);
static_assert(offsetof(StartupBlock, memory_size) == layout::SB_MEMORY_SIZE);
static_assert(sizeof(StartupBlock) == layout::SB_SIZE);

static_assert(offsetof(RealModeRegisters, edi) == layout::R_EDI);
static_assert(offsetof(RealModeRegisters, esi) == layout::R_ESI);
static_assert(offsetof(RealModeRegisters, ebp) == layout::R_EBP);
static_assert(offsetof(RealModeRegisters, reserved) == layout::R_RESERVED);
static_assert(offsetof(RealModeRegisters, ebx) == layout::R_EBX);
static_assert(offsetof(RealModeRegisters, edx) == layout::R_EDX);
static_assert(offsetof(RealModeRegisters, ecx) == layout::R_ECX);
static_assert(offsetof(RealModeRegisters, eax) == layout::R_EAX);
static_assert(offsetof(RealModeRegisters, flags) == layout::R_FLAGS);
static_assert(offsetof(RealModeRegisters, es) == layout::R_ES);
static_assert(offsetof(RealModeRegisters, ds) == layout::R_DS);
static_assert(offsetof(RealModeRegisters, fs) == layout::R_FS);
static_assert(offsetof(RealModeRegisters, gs) == layout::R_GS);
static_assert(offsetof(RealModeRegisters, padding) == layout::R_PADDING);
static_assert(sizeof(RealModeRegisters) == layout::R_SIZE);

// One IDT entry in the processor's own format: 8 bytes, with the handler's 32-bit offset split
// into two halves.
struct [[gnu::packed]] Gate {
  std::uint16_t offset_low;
  std::uint16_t selector;
  std::uint8_t zero;
  std::uint8_t type;
  std::uint16_t offset_high;
};

constexpr auto kImageCodeSelector = static_cast<std::uint16_t>(layout::SEL_CODE32);
// Present, privilege level 0, 32-bit interrupt gate: the processor clears the interrupt flag on
// entry.
constexpr std::uint8_t kInterruptGate32 = 0x8E;
constexpr int kInvalidOpcode = 6;

// The processor reads this table at every interrupt after LIDT, so it must stay in place for the
// whole run.
Gate idt[256];

struct ExitHandler {
  void (*function)(void*);
  void* argument;
};
constexpr int kMaxExitHandlers = 32;
ExitHandler exit_handlers[kMaxExitHandlers];
int exit_handler_count = 0;
void (*emergency_hook)() = nullptr;

// The hook is cleared before it is called, so a fault or an Exit inside it cannot start it again.
void RunEmergencyHook() {
  void (*hook)() = emergency_hook;
  emergency_hook = nullptr;
  if (hook != nullptr) hook();
}

}  // namespace

extern "C" {
extern StartupBlock* dos_startup_block;
extern const std::uint32_t dos_isr_table[256];
extern const std::uint32_t dos_dpmi_exception_table[];
int DosEmulateInstruction(taviko::dos::CpuFrame* frame);
void dos_call_real(int vector, taviko::dos::RealModeRegisters* registers);
[[noreturn]] void dos_exit(int status);

extern char __tls_image_start[], __tls_block[], __tls_pointer[];
// Linker symbols whose address is itself the number; there is nothing to read at them.
extern char __tls_image_size[], __tls_size[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();

void* __dso_handle = nullptr;

// Compiled code registers destructors of static objects here. The table is fixed, so that
// registering needs no heap; the 33rd pending handler is refused with -1.
int __cxa_atexit(void (*function)(void*), void* argument, void*) {
  if (exit_handler_count == kMaxExitHandlers) return -1;
  exit_handlers[exit_handler_count++] = {function, argument};
  return 0;
}

int DosCpuException(taviko::dos::CpuFrame* frame);
[[noreturn]] void DosStackExhausted();
extern char __stack_bottom[];
extern char __bss_end[];
extern char* dos_stack_limit;
int DosRuntimeMain(StartupBlock* block);
// The end of the image's memory (an image offset): the heap lies between
// __bss_end and it.
std::uint32_t dos_memory_end = 0;
}

int main(int argc, char** argv);

namespace {

// Initialised thread variables are copied from the image and the rest cleared: with an image of 12
// bytes and a size of 32, the last 20 become zero.
void SetUpThreadStorage() {
  std::size_t image_size = reinterpret_cast<std::uintptr_t>(__tls_image_size);
  std::size_t size = reinterpret_cast<std::uintptr_t>(__tls_size);
  std::memcpy(__tls_block, __tls_image_start, image_size);
  std::memset(__tls_block + image_size, 0, size - image_size);
  // The thread pointer points to itself, as the i386 TLS ABI has it.
  *reinterpret_cast<char**>(__tls_pointer) = __tls_pointer;
}

// Under a DPMI host the IDT is the host's: the image hands it its
// exception handlers (int 31h AX=0203h), and hardware interrupts go to
// their real-mode handlers by the host's default.
void SetUpDpmiExceptions() {
  // The handlers lie in the segment that is running now, so its selector goes with each handler's
  // offset.
  std::uint16_t code_selector;
  asm("mov %%cs, %0" : "=r"(code_selector));
  // The table holds pairs of exception number and handler offset, ended by 0xFFFFFFFF in the
  // number's place.
  for (const std::uint32_t* entry = dos_dpmi_exception_table; entry[0] != 0xFFFFFFFFu; entry += 2) {
    asm volatile("int $0x31"
                 :
                 : "a"(0x0203), "b"(entry[0]), "c"(code_selector), "d"(entry[1])
                 : "cc", "memory");
  }
}

void SetUpInterrupts(StartupBlock& block) {
  if (block.mode == layout::MODE_DPMI) {
    SetUpDpmiExceptions();
    return;
  }
  for (int vector = 0; vector < 256; ++vector) {
    std::uint32_t entry = dos_isr_table[vector];
    // An entry at 0x00123456 is stored as offset_low 0x3456 and offset_high 0x0012.
    idt[vector] = {static_cast<std::uint16_t>(entry), kImageCodeSelector, 0, kInterruptGate32,
                   static_cast<std::uint16_t>(entry >> 16)};
  }
  // The limit is the offset of the last valid byte: 256 gates of 8 bytes give 2047.
  block.idt_limit = sizeof idt - 1;
  // LIDT takes a linear address, while a pointer here is an offset in the image.
  block.idt_base = block.image_linear + reinterpret_cast<std::uintptr_t>(idt);
  struct [[gnu::packed]] {
    std::uint16_t limit;
    std::uint32_t base;
  } idtr{block.idt_limit, block.idt_base};
  asm volatile("lidt %0" : : "m"(idtr));
  // Only now may interrupts come in: before LIDT they would not go through the gates filled above.
  asm volatile("sti");
}

// The image runs above 1 MB: of its DOS block only the start-up's
// real-mode part stays (int 21h AH=4Ah), so that the command interpreter
// has the rest. Shrinking a block does not fail.
void ShrinkToRealModePart(const StartupBlock& block) {
  taviko::dos::RealModeRegisters registers;
  registers.eax = 0x4A00;
  registers.es = block.psp_segment;
  registers.ebx = block.keep_paragraphs;
  taviko::dos::CallReal(0x21, registers);
}

void RunExitHandlers() {
  while (exit_handler_count > 0) {
    // Last registered runs first. The count drops before the call, so a handler registered
    // meanwhile takes the freed slot and runs next.
    ExitHandler handler = exit_handlers[--exit_handler_count];
    handler.function(handler.argument);
  }
}

// Fills from the right with leading zeros and adds no terminator: 0x1A2B in 8 digits gives
// 00001A2B.
void WriteHex(char* out, std::uint32_t value, int digits = 8) {
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = "0123456789ABCDEF"[value & 15];
    value >>= 4;
  }
}

}  // namespace

// The order matters. Constructors may use thread variables, CMOV that needs the exception
// handlers, and the heap, which stays empty while dos_memory_end is 0; so all of these are set up
// before the first constructor runs.
int DosRuntimeMain(StartupBlock* block) {
  SetUpThreadStorage();
  SetUpInterrupts(*block);
  ShrinkToRealModePart(*block);
  dos_memory_end = block->memory_size;
  for (auto constructor = __init_array_start; constructor != __init_array_end; ++constructor) {
    (*constructor)();
  }
  static char program_name[] = "TAVIKO";
  static char* arguments[] = {program_name, nullptr};
  int status = main(1, arguments);
  RunExitHandlers();
  return status;
}

// Returns 1 when the instruction was carried out and EIP moved past it; on 0 the frame is
// unchanged.
int DosEmulateInstruction(taviko::dos::CpuFrame* frame) {
  return frame->vector == kInvalidOpcode &&
                 taviko::dos::EmulateInstruction(*frame,
                                                 reinterpret_cast<std::uintptr_t>(__tls_pointer))
             ? 1
             : 0;
}

// Returns only after an emulated instruction; any other exception ends the program with status
// 255.
int DosCpuException(taviko::dos::CpuFrame* frame) {
  if (frame->vector == kInvalidOpcode &&
      taviko::dos::EmulateInstruction(*frame, reinterpret_cast<std::uintptr_t>(__tls_pointer))) {
    return 1;
  }
  char message[] = "\r\nProcessor exception 00 at 00000000\r\n";
  // Positions 22 and 23 are the two zeros after "exception", and 28 starts the address: vector 13
  // puts '1' and '3' there. The text and these indexes must change together.
  message[22] = static_cast<char>('0' + frame->vector / 10 % 10);
  message[23] = static_cast<char>('0' + frame->vector % 10);
  // An error code lies below EIP and shifts it by one word: vector 13 has EIP in words[1], vector
  // 6 in words[0].
  WriteHex(message + 28, frame->words[frame->HasErrorCode() ? 1 : 0]);
  taviko::dos::WriteStandardError(message);
  RunEmergencyHook();
  dos_exit(255);
}

// The last 4 KB of the stack are for this message and the exit.
void DosStackExhausted() {
  // The limit is lowered first, because the calls below need the reserved part of the stack.
  dos_stack_limit = __stack_bottom;
  taviko::dos::WriteStandardError("\r\nStack exhausted\r\n");
  RunEmergencyHook();
  dos_exit(255);
}

namespace taviko::dos {

void CallReal(int vector, RealModeRegisters& registers) { dos_call_real(vector, &registers); }

void* LinearPointer(std::uint32_t linear) {
  // With the image at 0x00100000, video memory at 0xB8000 becomes offset 0xFFFB8000; adding the
  // segment base wraps back to 0xB8000.
  return reinterpret_cast<void*>(
      static_cast<std::uintptr_t>(linear - dos_startup_block->image_linear));
}

char* TransferBuffer() {
  return static_cast<char*>(LinearPointer(dos_startup_block->transfer_linear));
}
std::uint16_t TransferSegment() { return dos_startup_block->transfer_segment; }
// The code bytes at the buffer's end are left out: a buffer of 4096 bytes offers 4080 for data.
std::uint16_t TransferSize() { return dos_startup_block->transfer_size - kTransferCodeSize; }

std::uint16_t PspSegment() { return dos_startup_block->psp_segment; }

// There is one hook at a time: a later call replaces the earlier one, and null removes it.
void SetEmergencyHook(void (*hook)()) { emergency_hook = hook; }

void Exit(int status) {
  RunEmergencyHook();
  dos_exit(status);
}

void WriteStandardError(const char* text) { WriteHandle(2, text, std::strlen(text)); }

}  // namespace taviko::dos
