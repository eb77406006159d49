// What the heap (heap.cpp) needs of the image: its memory, between the end
// of the image's data and the end of the block that the start-up took, and
// its fatal error; and operator new over it.

#include <cstddef>
#include <cstdint>
#include <new>

#include "dos/c_library.h"
#include "dos/real_mode.h"

extern "C" char __bss_end[];
extern "C" std::uint32_t dos_memory_end;

namespace taviko::dos {

HeapMemory TakeHeapMemory() {
  auto start = reinterpret_cast<std::uintptr_t>(__bss_end);
  return {start, dos_memory_end > start ? dos_memory_end : start};
}

void HeapCorrupted() {
  WriteStandardError("\r\nMemory management corrupted\r\n");
  Exit(255);
}

}  // namespace taviko::dos

// The library's operator new is built for later processors: its CMOV would
// be emulated at every allocation. The same contract, for the 386.
void* operator new(std::size_t size) {
  void* memory = malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void* operator new[](std::size_t size) { return operator new(size); }
