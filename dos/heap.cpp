// malloc and friends over memory blocks asked from DOS (int 21h AH=48h)
// when they are needed, so that the memory the program does not use stays
// free for the command interpreter. First fit over one free list kept in
// address order; neighbours are joined when a block is freed.

#include <cstddef>
#include <cstdint>
#include <new>

#include "dos/real_mode.h"

using std::size_t;

extern "C" void* memcpy(void* target, const void* source, size_t size);
extern "C" void* memset(void* target, int byte, size_t size);

namespace {

// Every block starts with this header and is a multiple of 16 bytes long,
// so that the memory handed out is aligned to 16 bytes.
struct Block {
  size_t size;         // of the whole block, header included
  Block* next;         // in the free list; unused while allocated
  std::uint32_t mark;  // kAllocated while allocated
  std::uint32_t unused;
};
constexpr std::uint32_t kAllocated = 0x7A51C0DE;
constexpr size_t kHeader = sizeof(Block);
constexpr size_t kMinimumRequest = 32 * 1024;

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

// Asks DOS for at least `size` more bytes.
bool Grow(size_t size) {
  size_t wanted = size < kMinimumRequest ? kMinimumRequest : size;
  size_t paragraphs = (wanted + 15) / 16;
  if (paragraphs > 0xFFFF) return false;
  taviko::dos::RealModeRegisters registers;
  registers.eax = 0x4800;
  registers.ebx = static_cast<std::uint32_t>(paragraphs);
  taviko::dos::CallReal(0x21, registers);
  if (registers.Carry()) {
    size_t largest = registers.ebx & 0xFFFF;
    if (largest * 16 < size) return false;
    registers = {};
    registers.eax = 0x4800;
    registers.ebx = static_cast<std::uint32_t>(largest);
    paragraphs = largest;
    taviko::dos::CallReal(0x21, registers);
    if (registers.Carry()) return false;
  }
  auto* block = static_cast<Block*>(taviko::dos::RealPointer(registers.Ax()));
  block->size = paragraphs * 16;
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
    if (!Grow(size)) return nullptr;
  }
  return nullptr;
}

}  // namespace

extern "C" {

void* malloc(size_t size) { return Allocate(size); }

// A block that was not handed out, or is freed twice, means that the
// program's memory has been overwritten: a fatal error.
void free(void* memory) {
  if (memory == nullptr) return;
  auto* block = reinterpret_cast<Block*>(static_cast<char*>(memory) - kHeader);
  if (block->mark != kAllocated) {
    taviko::dos::WriteStandardError("\r\nMemory management corrupted\r\n");
    taviko::dos::Exit(255);
  }
  block->mark = 0;
  InsertFree(block);
}

void* calloc(size_t count, size_t size) {
  if (size != 0 && count > 0xFFFFFFFFu / size) return nullptr;
  void* memory = Allocate(count * size);
  if (memory != nullptr) memset(memory, 0, count * size);
  return memory;
}

void* realloc(void* memory, size_t size) {
  if (memory == nullptr) return Allocate(size);
  const auto* block = reinterpret_cast<const Block*>(static_cast<char*>(memory) - kHeader);
  if (BlockSize(size) != 0 && BlockSize(size) <= block->size) return memory;
  void* moved = Allocate(size);
  if (moved == nullptr) return nullptr;
  memcpy(moved, memory, block->size - kHeader);
  free(memory);
  return moved;
}

void* aligned_alloc(size_t alignment, size_t size) {
  return alignment <= 16 ? Allocate(size) : nullptr;
}

}  // extern "C"

// The library's operator new is built for later processors: its CMOV would
// be emulated at every allocation. The same contract, for the 386.
void* operator new(size_t size) {
  void* memory = Allocate(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void* operator new[](size_t size) { return operator new(size); }
