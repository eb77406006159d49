// The memory and string functions of the C library (dos/c_library.h), for
// the image and, under other names, for the host's tests. Compiled without
// built-ins, so that the loops below stay loops.

#include <cstddef>
#include <cstdint>

#include "dos/c_library.h"

using std::size_t;

extern "C" {

// The string instructions, four bytes at a time where they can: most of the
// copying is std::string's, which at -Os calls these for every string.
void* TAVIKO_DOS_C(memcpy)(void* target, const void* source, size_t size) {
  void* out = target;
  const void* in = source;
  size_t words = size / 4;
  size_t bytes = size % 4;
  asm volatile("rep movsl" : "+D"(out), "+S"(in), "+c"(words) : : "memory");
  asm volatile("rep movsb" : "+D"(out), "+S"(in), "+c"(bytes) : : "memory");
  return target;
}

void* TAVIKO_DOS_C(memmove)(void* target, const void* source, size_t size) {
  auto* out = static_cast<unsigned char*>(target);
  const auto* in = static_cast<const unsigned char*>(source);
  if (out <= in || out >= in + size) return TAVIKO_DOS_C(memcpy)(target, source, size);
  // Overlapping with the target above: from the last byte down.
  unsigned char* last_out = out + size - 1;
  const unsigned char* last_in = in + size - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(last_out), "+S"(last_in), "+c"(size) : : "memory");
  return target;
}

void* TAVIKO_DOS_C(memset)(void* target, int byte, size_t size) {
  void* out = target;
  std::uint32_t pattern = static_cast<unsigned char>(byte) * 0x01010101u;
  size_t words = size / 4;
  size_t bytes = size % 4;
  asm volatile("rep stosl" : "+D"(out), "+c"(words) : "a"(pattern) : "memory");
  asm volatile("rep stosb" : "+D"(out), "+c"(bytes) : "a"(pattern) : "memory");
  return target;
}

int TAVIKO_DOS_C(memcmp)(const void* left, const void* right, size_t size) {
  if (size == 0) return 0;
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  // REPE CMPSB stops one past the first difference (or at the end).
  asm volatile("repe cmpsb" : "+S"(a), "+D"(b), "+c"(size) : : "memory", "cc");
  if (a[-1] == b[-1]) return 0;
  return a[-1] < b[-1] ? -1 : 1;
}

void* TAVIKO_DOS_C(memchr)(const void* data, int byte, size_t size) {
  if (size == 0) return nullptr;
  const auto* p = static_cast<const unsigned char*>(data);
  // REPNE SCASB stops one past the first match (or at the end).
  asm volatile("repne scasb"
               : "+D"(p), "+c"(size)
               : "a"(static_cast<unsigned char>(byte))
               : "memory", "cc");
  return p[-1] == static_cast<unsigned char>(byte) ? const_cast<unsigned char*>(p - 1) : nullptr;
}

size_t TAVIKO_DOS_C(strlen)(const char* text) {
  // REPNE SCASB counts ECX down once per byte, the terminating 0 included.
  size_t count = ~size_t{0};
  asm volatile("repne scasb" : "+D"(text), "+c"(count) : "a"(0) : "memory", "cc");
  return ~count - 1;
}

int TAVIKO_DOS_C(strcmp)(const char* left, const char* right) {
  while (*left != '\0' && *left == *right) ++left, ++right;
  return static_cast<unsigned char>(*left) - static_cast<unsigned char>(*right);
}

int TAVIKO_DOS_C(strncmp)(const char* left, const char* right, size_t size) {
  for (; size > 0; --size, ++left, ++right) {
    if (*left != *right || *left == '\0') {
      return static_cast<unsigned char>(*left) - static_cast<unsigned char>(*right);
    }
  }
  return 0;
}

char* TAVIKO_DOS_C(strchr)(const char* text, int c) {
  for (;; ++text) {
    if (*text == static_cast<char>(c)) return const_cast<char*>(text);
    if (*text == '\0') return nullptr;
  }
}

size_t TAVIKO_DOS_C(strspn)(const char* text, const char* accept) {
  size_t length = 0;
  while (text[length] != '\0' && TAVIKO_DOS_C(strchr)(accept, text[length]) != nullptr) ++length;
  return length;
}

}  // extern "C"
