// malloc and friends (dos/c_library.h) over the memory that TakeHeapMemory
// gives (in the image: its memory above 1 MB past its stack, which the
// start-up took with the image), handed to the free list at the first
// allocation. First fit over one free list kept in address order;
// neighbours are joined when a block is freed. For the image and, under
// other names, for the host's tests.

#include <cstddef>
#include <cstdint>

#include "dos/c_library.h"

using std::size_t;

namespace {

// Every block starts with this header and is a multiple of 16 bytes long,
// so that the memory handed out is aligned to 16 bytes.
struct alignas(16) Block {
  size_t size;         // of the whole block, header included
  Block* next;         // in the free list; unused while allocated
  std::uint32_t mark;  // kAllocated while allocated
  std::uint32_t unused;
};
constexpr std::uint32_t kAllocated = 0x7A51C0DE;
constexpr size_t kHeader = sizeof(Block);

Block* free_list = nullptr;

size_t BlockSize(size_t request) {
  if (request > 0x7FFF0000u) return 0;
  return (request + kHeader + 15) & ~size_t{15};
}

void InsertFree(Block* block) {
  Block** link = &free_list;
  while (*link != nullptr && *link < block) link = &(*link)->next;
  block->next = *link;
  *link = block;
  auto* bytes = reinterpret_cast<char*>(block);
  if (block->next != nullptr && bytes + block->size == reinterpret_cast<char*>(block->next)) {
    block->size += block->next->size;
    block->next = block->next->next;
  }
  if (link != &free_list) {
    auto* previous =
        reinterpret_cast<Block*>(reinterpret_cast<char*>(link) - offsetof(Block, next));
    if (reinterpret_cast<char*>(previous) + previous->size == bytes) {
      previous->size += block->size;
      previous->next = block->next;
    }
  }
}

// Hands the heap's memory to the free list, once: false when that was
// done or there is none.
bool Grow() {
  static bool grown = false;
  if (grown) return false;
  grown = true;
  taviko::dos::HeapMemory memory = taviko::dos::TakeHeapMemory();
  auto start = (memory.start + 15) & ~std::uintptr_t{15};
  if (memory.end < start + 2 * kHeader) return false;
  auto* block = reinterpret_cast<Block*>(start);
  block->size = (memory.end - start) & ~size_t{15};
  InsertFree(block);
  return true;
}

void* Allocate(size_t request) {
  size_t size = BlockSize(request);
  if (size == 0) return nullptr;
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (Block** link = &free_list; *link != nullptr; link = &(*link)->next) {
      Block* block = *link;
      if (block->size < size) continue;
      if (block->size - size >= 2 * kHeader) {
        auto* rest = reinterpret_cast<Block*>(reinterpret_cast<char*>(block) + size);
        rest->size = block->size - size;
        rest->next = block->next;
        block->size = size;
        *link = rest;
      } else {
        *link = block->next;
      }
      block->mark = kAllocated;
      return reinterpret_cast<char*>(block) + kHeader;
    }
    if (!Grow()) return nullptr;
  }
  return nullptr;
}

}  // namespace

extern "C" {

void* TAVIKO_DOS_C(malloc)(size_t size) { return Allocate(size); }

void TAVIKO_DOS_C(free)(void* memory) {
  if (memory == nullptr) return;
  auto* block = reinterpret_cast<Block*>(static_cast<char*>(memory) - kHeader);
  if (block->mark != kAllocated) taviko::dos::HeapCorrupted();
  block->mark = 0;
  InsertFree(block);
}

void* TAVIKO_DOS_C(calloc)(size_t count, size_t size) {
  if (size != 0 && count > ~size_t{0} / size) return nullptr;
  void* memory = Allocate(count * size);
  if (memory != nullptr) TAVIKO_DOS_C(memset)(memory, 0, count * size);
  return memory;
}

void* TAVIKO_DOS_C(realloc)(void* memory, size_t size) {
  if (memory == nullptr) return Allocate(size);
  const auto* block = reinterpret_cast<const Block*>(static_cast<char*>(memory) - kHeader);
  if (BlockSize(size) != 0 && BlockSize(size) <= block->size) return memory;
  void* moved = Allocate(size);
  if (moved == nullptr) return nullptr;
  TAVIKO_DOS_C(memcpy)(moved, memory, block->size - kHeader);
  TAVIKO_DOS_C(free)(memory);
  return moved;
}

void* TAVIKO_DOS_C(aligned_alloc)(size_t alignment, size_t size) {
  return alignment <= 16 ? Allocate(size) : nullptr;
}

}  // extern "C"
