// The start of a lean static program: _start, the arguments, the
// environment and the auxiliary vector the kernel leaves on the stack,
// thread-local storage, the global constructors, main, the exit handlers.
// Compiled without the stack protector: its guard is set up here.

#include <elf.h>
#include <sys/syscall.h>

#include <cstddef>
#include <cstdint>

#include "linux/program_image.h"
#include "linux/system_call.h"

// The kernel enters with the stack pointer at argc; the frame pointer is
// cleared so that nothing unwinds past this, and the stack aligned for the
// call.
asm(R"(
  .text
  .globl _start
  .type _start, @function
_start:
  xor %ebp, %ebp
  mov %rsp, %rdi
  and $-16, %rsp
  call LeanStart
  hlt
  .size _start, . - _start
)");

extern "C" {
char** environ = nullptr;
void* __dso_handle = &__dso_handle;
extern void (*__preinit_array_start[])(int, char**, char**);
extern void (*__preinit_array_end[])(int, char**, char**);
extern void (*__init_array_start[])(int, char**, char**);
extern void (*__init_array_end[])(int, char**, char**);
extern void (*__fini_array_start[])();
extern void (*__fini_array_end[])();
[[noreturn]] void LeanStart(long* stack);
int __cxa_atexit(void (*function)(void*), void* argument, void* dso);
int atexit(void (*function)());
[[noreturn]] void exit(int status);
[[noreturn]] void _exit(int status);
}

int main(int argc, char** argv);

namespace {

struct ExitHandler {
  void (*function)(void*);
  void* argument;
};
constexpr int kMaxExitHandlers = 64;
ExitHandler exit_handlers[kMaxExitHandlers];
int exit_handler_count = 0;

void RunExitHandlers() {
  while (exit_handler_count > 0) {
    ExitHandler handler = exit_handlers[--exit_handler_count];
    handler.function(handler.argument);
  }
  for (auto* finish = __fini_array_end; finish != __fini_array_start;) (*--finish)();
}

void CallPlainFunction(void* function) { reinterpret_cast<void (*)()>(function)(); }

}  // namespace

namespace taviko::lean {

void ExitProcess(int status) {
  for (;;) SystemCall(SYS_exit_group, status);
}

}  // namespace taviko::lean

extern "C" {

// Registered in order, run in the reverse order at the exit; a full table
// refuses the handler, as the C library may.
int __cxa_atexit(void (*function)(void*), void* argument, void*) {
  if (exit_handler_count == kMaxExitHandlers) return -1;
  exit_handlers[exit_handler_count++] = {function, argument};
  return 0;
}

int atexit(void (*function)()) {
  return __cxa_atexit(CallPlainFunction, reinterpret_cast<void*>(function), nullptr);
}

void exit(int status) {
  RunExitHandlers();
  taviko::lean::ExitProcess(status);
}

void _exit(int status) { taviko::lean::ExitProcess(status); }

void LeanStart(long* stack) {
  int argc = static_cast<int>(stack[0]);
  char** argv = reinterpret_cast<char**>(stack + 1);
  char** envp = argv + argc + 1;
  environ = envp;
  char** end_of_environment = envp;
  while (*end_of_environment != nullptr) ++end_of_environment;
  const auto* auxv = reinterpret_cast<const Elf64_auxv_t*>(end_of_environment + 1);
  taviko::lean::TakeAuxiliaryVector(auxv);
  taviko::lean::SetUpThreadStorage();
  for (auto* start = __preinit_array_start; start != __preinit_array_end; ++start)
    (*start)(argc, argv, envp);
  for (auto* start = __init_array_start; start != __init_array_end; ++start)
    (*start)(argc, argv, envp);
  exit(main(argc, argv));
}

}  // extern "C"
