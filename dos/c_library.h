#pragma once

// The pieces of the C library that the DOS runtime defines and that need
// nothing of DOS: the memory and string functions (string.cpp), the
// formatting functions (format.cpp) and the heap (heap.cpp). The image
// links them under their standard names. The host's tests compile the very
// same sources with TAVIKO_DOS_HOST_NAMES defined, which puts them beside
// the host's C library as taviko_dos_memcpy, taviko_dos_vsnprintf and so on,
// to compare the two.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#if defined(TAVIKO_DOS_HOST_NAMES)
#define TAVIKO_DOS_C(name) taviko_dos_##name
#else
#define TAVIKO_DOS_C(name) name
#endif

extern "C" {

// ---- string.cpp: as the C standard has them.
void* TAVIKO_DOS_C(memcpy)(void* target, const void* source, std::size_t size);
void* TAVIKO_DOS_C(memmove)(void* target, const void* source, std::size_t size);
void* TAVIKO_DOS_C(memset)(void* target, int byte, std::size_t size);
int TAVIKO_DOS_C(memcmp)(const void* left, const void* right, std::size_t size);
void* TAVIKO_DOS_C(memchr)(const void* data, int byte, std::size_t size);
std::size_t TAVIKO_DOS_C(strlen)(const char* text);
int TAVIKO_DOS_C(strcmp)(const char* left, const char* right);
int TAVIKO_DOS_C(strncmp)(const char* left, const char* right, std::size_t size);
char* TAVIKO_DOS_C(strchr)(const char* text, int c);
std::size_t TAVIKO_DOS_C(strspn)(const char* text, const char* accept);

// ---- format.cpp: as the C standard has them, for the conversions
// d i u o x X c s and %, the flags - 0 + space #, a width and a precision
// (digits or *), and the lengths hh h l ll j z t. Any other conversion is
// written out as its letter, and takes no argument.
int TAVIKO_DOS_C(vsnprintf)(char* out, std::size_t capacity, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
int TAVIKO_DOS_C(snprintf)(char* out, std::size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int TAVIKO_DOS_C(sprintf)(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---- heap.cpp: as the C standard has them; every block is aligned to 16
// bytes, aligned_alloc gives nothing for a greater alignment, a block
// shrunk by realloc stays where it is, and free of a block that is not
// handed out (or freed twice) calls HeapCorrupted.
void* TAVIKO_DOS_C(malloc)(std::size_t size);
void TAVIKO_DOS_C(free)(void* memory);
void* TAVIKO_DOS_C(calloc)(std::size_t count, std::size_t size);
void* TAVIKO_DOS_C(realloc)(void* memory, std::size_t size);
void* TAVIKO_DOS_C(aligned_alloc)(std::size_t alignment, std::size_t size);

}  // extern "C"

namespace taviko::dos {

// What the heap needs from where it runs (memory.cpp in the image, a
// static block on the host):

// The memory the heap hands out, [start, end); asked for once, by the first
// allocation that finds no free block. start == end when there is none.
struct HeapMemory {
  std::uintptr_t start;
  std::uintptr_t end;
};
HeapMemory TakeHeapMemory();

// Called when free is handed a block that the heap did not hand out: the
// program's memory has been overwritten. Ends the program.
[[noreturn]] void HeapCorrupted();

}  // namespace taviko::dos
