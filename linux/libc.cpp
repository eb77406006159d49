// The parts of a C library that the program and the C++ runtime libraries
// use, for a single-threaded static program: memory and strings, errno, the
// environment, the end of the program, the locks and keys of a program
// without threads. Compiled without built-ins, so that the loops below stay
// loops.

#include <signal.h>
#include <sys/syscall.h>

#include <cstddef>
#include <cstdint>

#include "linux/system_call.h"

using std::size_t;

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;

// Whether any of the eight bytes of `word` is zero.
bool HasZeroByte(std::uint64_t word) { return ((word - kOnes) & ~word & kHighs) != 0; }

}  // namespace

extern "C" {

// ---- memory and strings

// The string instructions: fast on every x86-64 for the sizes copied here.
void* memcpy(void* target, const void* source, size_t size) {
  void* out = target;
  asm volatile("rep movsb" : "+D"(out), "+S"(source), "+c"(size) : : "memory");
  return target;
}

void* memmove(void* target, const void* source, size_t size) {
  auto* out = static_cast<unsigned char*>(target);
  const auto* in = static_cast<const unsigned char*>(source);
  if (out <= in || out >= in + size) return memcpy(target, source, size);
  // Overlapping with the target above: from the last byte down.
  unsigned char* last_out = out + size - 1;
  const unsigned char* last_in = in + size - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(last_out), "+S"(last_in), "+c"(size) : : "memory");
  return target;
}

void* memset(void* target, int byte, size_t size) {
  void* out = target;
  asm volatile("rep stosb" : "+D"(out), "+c"(size) : "a"(byte) : "memory");
  return target;
}

int memcmp(const void* left, const void* right, size_t size) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  for (; size >= 8; size -= 8, a += 8, b += 8) {
    std::uint64_t x, y;
    __builtin_memcpy(&x, a, 8);
    __builtin_memcpy(&y, b, 8);
    if (x != y) break;
  }
  for (; size > 0; --size, ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
  }
  return 0;
}

void* memchr(const void* data, int byte, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  const auto wanted = static_cast<unsigned char>(byte);
  // Eight bytes at a time: a word holds the byte when the word XOR the
  // byte in every place has a zero byte.
  const std::uint64_t pattern = kOnes * wanted;
  for (; size >= 8; size -= 8, p += 8) {
    std::uint64_t word;
    __builtin_memcpy(&word, p, 8);
    if (HasZeroByte(word ^ pattern)) break;
  }
  for (; size > 0; --size, ++p) {
    if (*p == wanted) return const_cast<unsigned char*>(p);
  }
  return nullptr;
}

void* memrchr(const void* data, int byte, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data) + size;
  while (size-- > 0) {
    if (*--p == static_cast<unsigned char>(byte)) return const_cast<unsigned char*>(p);
  }
  return nullptr;
}

// Up to the first aligned word a byte at a time, then a word at a time: an
// aligned word never reaches into the next page, so reading past the end
// of the text within it cannot fault.
size_t strlen(const char* text) {
  const char* end = text;
  for (; reinterpret_cast<std::uintptr_t>(end) % 8 != 0; ++end) {
    if (*end == '\0') return static_cast<size_t>(end - text);
  }
  using AliasedWord [[gnu::may_alias]] = std::uint64_t;
  const auto* word = reinterpret_cast<const AliasedWord*>(end);
  while (!HasZeroByte(*word)) ++word;
  end = reinterpret_cast<const char*>(word);
  while (*end != '\0') ++end;
  return static_cast<size_t>(end - text);
}

int strcmp(const char* left, const char* right) {
  while (*left != '\0' && *left == *right) ++left, ++right;
  return static_cast<unsigned char>(*left) - static_cast<unsigned char>(*right);
}

int strncmp(const char* left, const char* right, size_t size) {
  for (; size > 0; --size, ++left, ++right) {
    if (*left != *right || *left == '\0') {
      return static_cast<unsigned char>(*left) - static_cast<unsigned char>(*right);
    }
  }
  return 0;
}

char* strchr(const char* text, int c) {
  for (;; ++text) {
    if (*text == static_cast<char>(c)) return const_cast<char*>(text);
    if (*text == '\0') return nullptr;
  }
}

char* strcpy(char* target, const char* source) {
  memcpy(target, source, strlen(source) + 1);
  return target;
}

char* strrchr(const char* text, int c) {
  const char* found = nullptr;
  for (;; ++text) {
    if (*text == static_cast<char>(c)) found = text;
    if (*text == '\0') return const_cast<char*>(found);
  }
}

// The checked forms that _FORTIFY_SOURCE calls: a copy past the end of its
// target ends the program.
[[noreturn]] void __chk_fail() {
  taviko::lean::WriteStandardError("*** buffer overflow detected ***: terminated\n");
  taviko::lean::ExitProcess(127);
}

void* __memcpy_chk(void* target, const void* source, size_t size, size_t target_size) {
  if (size > target_size) __chk_fail();
  return memcpy(target, source, size);
}

void* __memmove_chk(void* target, const void* source, size_t size, size_t target_size) {
  if (size > target_size) __chk_fail();
  return memmove(target, source, size);
}

void* __memset_chk(void* target, int byte, size_t size, size_t target_size) {
  if (size > target_size) __chk_fail();
  return memset(target, byte, size);
}

// ---- errors

int* __errno_location() noexcept {
  static int error_number;
  return &error_number;
}

char* strerror(int) noexcept { return const_cast<char*>("error"); }

// ---- the environment

char* getenv(const char* name) noexcept {
  extern char** environ;
  size_t length = strlen(name);
  if (environ == nullptr || length == 0 || strchr(name, '=') != nullptr) return nullptr;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') return *entry + length + 1;
  }
  return nullptr;
}

// ---- the end of the program

[[noreturn]] void abort() noexcept {
  // SIGABRT as the C library raises it: once as it is handled, then with
  // the default action.
  long pid = taviko::lean::SystemCall(SYS_getpid);
  taviko::lean::SystemCall(SYS_kill, pid, SIGABRT);
  struct {
    void (*handler)(int);
    unsigned long flags, restorer, mask;
  } default_action{SIG_DFL, 0, 0, 0};
  taviko::lean::SystemCall(SYS_rt_sigaction, SIGABRT, reinterpret_cast<long>(&default_action), 0,
                           8);
  unsigned long unblock = 1ul << (SIGABRT - 1);
  taviko::lean::SystemCall(SYS_rt_sigprocmask, SIG_UNBLOCK, reinterpret_cast<long>(&unblock), 0, 8);
  taviko::lean::SystemCall(SYS_kill, pid, SIGABRT);
  taviko::lean::ExitProcess(127);
}

[[noreturn]] void __stack_chk_fail() {
  taviko::lean::WriteStandardError("*** stack smashing detected ***: terminated\n");
  abort();
}

// ---- a program without threads

char __libc_single_threaded = 1;

int pthread_mutex_lock(void*) { return 0; }
int pthread_mutex_unlock(void*) { return 0; }

char* gettext(const char* message) noexcept { return const_cast<char*>(message); }
char* dgettext(const char*, const char* message) noexcept { return const_cast<char*>(message); }

}  // extern "C"

namespace taviko::lean {

long CResult(long raw) {
  if (raw < 0 && raw > -4096) {
    *__errno_location() = static_cast<int>(-raw);
    return -1;
  }
  return raw;
}

void WriteStandardError(const char* text) {
  SystemCall(SYS_write, 2, reinterpret_cast<long>(text), static_cast<long>(strlen(text)));
}

}  // namespace taviko::lean

// ---- an own terminate handler: no demangler, no stdio

namespace {
[[noreturn]] void Terminate() {
  taviko::lean::WriteStandardError("terminate called after an unhandled exception\n");
  abort();
}
}  // namespace

namespace __cxxabiv1 {
extern void (*__terminate_handler)();
void (*__terminate_handler)() = Terminate;
}  // namespace __cxxabiv1

// The handler that std::set_terminate(nullptr) restores; the library's own
// would bring the demangler and stdio with it.
namespace __gnu_cxx {
[[noreturn]] void __verbose_terminate_handler();
void __verbose_terminate_handler() { Terminate(); }
}  // namespace __gnu_cxx
