// Signal handling as the C library offers it, over the kernel's
// rt_sigaction and rt_sigprocmask: the kernel's action has its own layout
// and a signal set of 64 bits, and a handler returns through the
// restorer below (rt_sigreturn).

#include <signal.h>
#include <sys/syscall.h>

#include <cerrno>

#include "linux/system_call.h"

using taviko::lean::Call;

namespace {

// The fields stand in the order the x86-64 kernel reads them, with a mask of one word last, so
// they must not be rearranged to match struct sigaction.
struct KernelAction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  unsigned long mask;
};
// The kernel refuses any other size with EINVAL, so the larger sizeof(sigset_t) would not do.
constexpr long kKernelSetSize = sizeof(unsigned long);
constexpr unsigned long kRestorerFlag = 0x04000000;  // SA_RESTORER

// Zero is left out because Bit would shift by -1 for it.
bool Valid(int signal_number) { return signal_number > 0 && signal_number <= 64; }

// Signal 1 is bit 0 and signal 64 is bit 63, so SIGINT (2) gives 0x2. The number must have passed
// Valid.
unsigned long Bit(int signal_number) { return 1ul << (signal_number - 1); }

}  // namespace

extern "C" {

// Written in assembly so that no compiled prologue moves the stack pointer: system call 15
// restores the interrupted state from the signal frame found there, and does not come back to the
// hlt.
void LeanRestoreSignal();
asm(R"(
  .text
  .globl LeanRestoreSignal
  .type LeanRestoreSignal, @function
LeanRestoreSignal:
  mov $15, %eax
  syscall
  hlt
  .size LeanRestoreSignal, . - LeanRestoreSignal
)");

int sigemptyset(sigset_t* set) noexcept {
  for (unsigned long& word : set->__val) word = 0;
  return 0;
}

int sigaddset(sigset_t* set, int signal_number) noexcept {
  if (!Valid(signal_number)) return static_cast<int>(taviko::lean::CResult(-EINVAL));
  set->__val[0] |= Bit(signal_number);
  return 0;
}

int sigaction(int signal_number, const struct sigaction* action,
              struct sigaction* previous) noexcept {
  KernelAction wanted{};
  // A null action reaches the kernel as null, so the current action is only read and stays in
  // force.
  if (action != nullptr) {
    wanted.handler = action->sa_handler;
    wanted.flags = static_cast<unsigned long>(action->sa_flags) | kRestorerFlag;
    wanted.restorer = LeanRestoreSignal;
    wanted.mask = action->sa_mask.__val[0];
  }
  KernelAction before{};
  long result = Call(SYS_rt_sigaction, signal_number, action != nullptr ? &wanted : nullptr,
                     previous != nullptr ? &before : nullptr, kKernelSetSize);
  if (result == 0 && previous != nullptr) {
    *previous = {};
    previous->sa_handler = before.handler;
    // These flags still hold SA_RESTORER; passing them to sigaction again changes nothing, since
    // it sets the same bit.
    previous->sa_flags = static_cast<int>(before.flags);
    previous->sa_restorer = before.restorer;
    previous->sa_mask.__val[0] = before.mask;
  }
  return static_cast<int>(result);
}

// As the GNU C library has it: the handler stays, interrupted calls restart.
__sighandler_t signal(int signal_number, __sighandler_t handler) noexcept {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  // For an invalid number the mask stays empty, and the kernel's refusal below becomes SIG_ERR.
  if (Valid(signal_number)) action.sa_mask.__val[0] = Bit(signal_number);
  struct sigaction before {};
  if (sigaction(signal_number, &action, &before) != 0) return SIG_ERR;
  return before.sa_handler;
}

int sigprocmask(int how, const sigset_t* set, sigset_t* previous) noexcept {
  unsigned long before = 0;
  long result = Call(SYS_rt_sigprocmask, how, set != nullptr ? &set->__val[0] : nullptr,
                     previous != nullptr ? &before : nullptr, kKernelSetSize);
  if (result == 0 && previous != nullptr) {
    // The kernel reports a single word, so the other words of the set are cleared first.
    sigemptyset(previous);
    previous->__val[0] = before;
  }
  return static_cast<int>(result);
}

int raise(int signal_number) noexcept {
  // Naming this very thread keeps the kernel from delivering the signal to another one of the
  // process.
  long process = taviko::lean::SystemCall(SYS_getpid);
  long thread = taviko::lean::SystemCall(SYS_gettid);
  return static_cast<int>(Call(SYS_tgkill, process, thread, signal_number));
}

}  // extern "C"
