// The parts of a C library that the program and the C++ runtime libraries
// use, for a single-threaded DOS program, beyond those of dos/c_library.h:
// the ones that call DOS or stand in for what one thread and the C locale
// do not need. Compiled without built-ins, as the others.

#include <cstddef>
#include <cstdint>

#include "dos/c_library.h"
#include "dos/real_mode.h"

using std::size_t;

extern "C" {

char* strerror(int) { return const_cast<char*>("error"); }

// ---- the end of the program

[[noreturn]] void abort() {
  taviko::dos::WriteStandardError("\r\nAbnormal program termination\r\n");
  taviko::dos::Exit(255);
}

// ---- errors, locales, floating point, randomness: single-threaded, C locale

int* __errno_location() {
  static int error_number;
  return &error_number;
}

char* gettext(const char* message) { return const_cast<char*>(message); }
char* dgettext(const char*, const char* message) { return const_cast<char*>(message); }

char __libc_single_threaded = 1;

int pthread_mutex_lock(void*) { return 0; }
int pthread_mutex_unlock(void*) { return 0; }
int pthread_rwlock_rdlock(void*) { return 0; }
int pthread_rwlock_wrlock(void*) { return 0; }
int pthread_rwlock_unlock(void*) { return 0; }

namespace {
constexpr int kMaxKeys = 8;
const void* key_values[kMaxKeys];
int key_count = 0;
}  // namespace

int pthread_key_create(unsigned* key, void (*)(void*)) {
  if (key_count == kMaxKeys) return 11;
  *key = static_cast<unsigned>(key_count++);
  return 0;
}
int pthread_key_delete(unsigned) { return 0; }
void* pthread_getspecific(unsigned key) {
  return key < kMaxKeys ? const_cast<void*>(key_values[key]) : nullptr;
}
int pthread_setspecific(unsigned key, const void* value) {
  if (key >= kMaxKeys) return 22;
  key_values[key] = value;
  return 0;
}

void* newlocale(int, const char*, void*) { return reinterpret_cast<void*>(1); }
void* uselocale(void*) { return reinterpret_cast<void*>(1); }
void freelocale(void*) {}

long double strtold(const char* text, char** end) {
  if (end != nullptr) *end = const_cast<char*>(text);
  return 0;
}

int fegetround() { return 0; }
int fesetround(int mode) { return mode == 0 ? 0 : 1; }

float nextafterf(float from, float to) {
  if (from != from || to != to) return from + to;
  if (from == to) return to;
  std::uint32_t bits = __builtin_bit_cast(std::uint32_t, from);
  if (from == 0) {
    bits = 1;
    if (to < 0) bits |= 0x80000000u;
  } else if ((from < to) == (from > 0)) {
    ++bits;
  } else {
    --bits;
  }
  return __builtin_bit_cast(float, bits);
}

// Beyond 2^52 every double is whole; below, truncation is exact.
double floor(double x) {
  if (x == 0 || x != x || x >= 4503599627370496.0 || x <= -4503599627370496.0) return x;
  double whole = static_cast<double>(static_cast<long long>(x));
  return whole > x ? whole - 1 : whole;
}

int getentropy(void*, size_t) { return -1; }
std::uint32_t arc4random() { return 4; }

// ---- the environment: the segment named in the PSP

char* getenv(const char* name) {
  size_t name_length = strlen(name);
  const auto* psp =
      static_cast<const unsigned char*>(taviko::dos::RealPointer(taviko::dos::PspSegment()));
  unsigned segment = psp[0x2C] | psp[0x2D] << 8;
  if (segment == 0) return nullptr;
  auto* entry = static_cast<char*>(taviko::dos::RealPointer(segment));
  while (*entry != '\0') {
    if (strncmp(entry, name, name_length) == 0 && entry[name_length] == '=')
      return entry + name_length + 1;
    entry += strlen(entry) + 1;
  }
  return nullptr;
}

// ---- files: the runtime's own file access is never used

int open(const char*, int, ...) { return -1; }
int close(int) { return -1; }
int read(int, void*, size_t) { return -1; }
int ioctl(int, unsigned long, ...) { return -1; }

}  // extern "C"

// ---- an own terminate handler: no demangler, no stdio

namespace {
[[noreturn]] void Terminate() {
  taviko::dos::WriteStandardError("\r\nUnhandled exception\r\n");
  taviko::dos::Exit(255);
}
}  // namespace

namespace __cxxabiv1 {
extern void (*__terminate_handler)();
void (*__terminate_handler)() = Terminate;
}  // namespace __cxxabiv1

// The handler that std::set_terminate(nullptr) restores; the library's own
// would bring the demangler (about 50 KB) with it.
namespace __gnu_cxx {
[[noreturn]] void __verbose_terminate_handler();
void __verbose_terminate_handler() { Terminate(); }
}  // namespace __gnu_cxx
