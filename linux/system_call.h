#pragma once

// The Linux system call on x86-64, as the lean C library of this folder
// issues it, and the C library's way of reporting its result.
namespace taviko::lean {

// Issues system call `number` with up to six arguments and returns what the
// kernel returned: a value, or -errno (-4095 to -1) for an error.
inline long SystemCall(long number, long a1 = 0, long a2 = 0, long a3 = 0, long a4 = 0, long a5 = 0,
                       long a6 = 0) {
  long result;
  register long r10 asm("r10") = a4;
  register long r8 asm("r8") = a5;
  register long r9 asm("r9") = a6;
  asm volatile("syscall"
               : "=a"(result)
               : "a"(number), "D"(a1), "S"(a2), "d"(a3), "r"(r10), "r"(r8), "r"(r9)
               : "rcx", "r11", "memory");
  return result;
}

// Sets errno from a kernel error and returns -1; passes any other result.
long CResult(long raw);

// An argument of a system call in its register.
template <typename T>
long Argument(T* pointer) {
  return reinterpret_cast<long>(pointer);
}
inline long Argument(decltype(nullptr)) { return 0; }
template <typename T>
long Argument(T number) {
  return static_cast<long>(number);
}

// A system call whose result is reported as the C library does: -1 with
// errno set for an error.
template <typename... Arguments>
long Call(long number, Arguments... arguments) {
  return CResult(SystemCall(number, Argument(arguments)...));
}

// Writes `text` (0-terminated) to standard error; cannot fail.
void WriteStandardError(const char* text);

// Ends the process with `status` at once: no exit handlers.
[[noreturn]] void ExitProcess(int status);

}  // namespace taviko::lean
