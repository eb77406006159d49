// What the heap (heap.cpp) needs on the host, where the tests and the fuzz
// targets run the DOS runtime's C library: a static block of the image's
// largest heap (512 KB) as its memory, deliberately not aligned, and its
// fatal error as the image gives it (a message, exit status 255).

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "dos/c_library.h"

namespace taviko::dos {
namespace {
alignas(16) char heap_block[512 * 1024 + 16];
}  // namespace

HeapMemory TakeHeapMemory() {
  auto start = reinterpret_cast<std::uintptr_t>(heap_block);
  return {start + 4, start + sizeof heap_block - 12};
}

void HeapCorrupted() {
  std::fputs("Memory management corrupted\n", stderr);
  std::_Exit(255);
}

}  // namespace taviko::dos
