// malloc and friends for a single-threaded program. Small blocks come in
// size classes (16 to 256 bytes in steps of 16, then powers of two up to
// 128 KB), each with a free list, cut from chunks mapped from the kernel;
// a freed block waits in its class for the next request of that size.
// Larger blocks are mapped one by one and unmapped when freed, so that a
// long list read once gives its memory back.

#include <sys/mman.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "linux/system_call.h"

using std::size_t;

namespace {

// Before every block; the memory handed out follows it, aligned to 16.
struct Header {
  std::uint32_t mark;   // kAllocated while handed out
  std::uint32_t klass;  // the size class, or kMapped
  size_t mapped;        // the length of the mapping of a mapped block
};
static_assert(sizeof(Header) == 16);

struct FreeBlock {
  FreeBlock* next;
};

constexpr std::uint32_t kAllocated = 0xA110CA7E;
constexpr std::uint32_t kMapped = 0xFFFFFFFF;
constexpr int kStepClasses = 16;               // 16, 32, ..., 256
constexpr int kClassCount = kStepClasses + 9;  // then 512, ..., 128 KB
constexpr size_t kLargest = size_t{128} * 1024;
constexpr size_t kChunk = size_t{256} * 1024;

FreeBlock* free_lists[kClassCount];
char* chunk_next = nullptr;
char* chunk_end = nullptr;

size_t ClassCapacity(std::uint32_t klass) {
  if (klass < kStepClasses) return 16 * (size_t{klass} + 1);
  return size_t{512} << (klass - kStepClasses);
}

std::uint32_t ClassOf(size_t size) {
  if (size <= 256) return size == 0 ? 0 : static_cast<std::uint32_t>((size - 1) / 16);
  std::uint32_t klass = kStepClasses;
  while (ClassCapacity(klass) < size) ++klass;
  return klass;
}

void* Map(size_t length) {
  long mapped =
      taviko::lean::SystemCall(SYS_mmap, 0, static_cast<long>(length), PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped < 0 && mapped > -4096) {
    errno = ENOMEM;
    return nullptr;
  }
  return reinterpret_cast<void*>(mapped);
}

size_t PageRound(size_t size) { return (size + 4095) & ~size_t{4095}; }

Header* HeaderOf(void* memory) {
  auto* header = reinterpret_cast<Header*>(static_cast<char*>(memory) - sizeof(Header));
  if (header->mark != kAllocated) {
    taviko::lean::WriteStandardError("free(): memory management corrupted\n");
    taviko::lean::ExitProcess(127);
  }
  return header;
}

void* Handed(Header* header, std::uint32_t klass, size_t mapped) {
  header->mark = kAllocated;
  header->klass = klass;
  header->mapped = mapped;
  return header + 1;
}

void* AllocateMapped(size_t size) {
  if (size > (size_t{1} << 46)) {
    errno = ENOMEM;
    return nullptr;
  }
  size_t length = PageRound(size + sizeof(Header));
  void* memory = Map(length);
  return memory != nullptr ? Handed(static_cast<Header*>(memory), kMapped, length) : nullptr;
}

void* Allocate(size_t size) {
  if (size > kLargest) return AllocateMapped(size);
  std::uint32_t klass = ClassOf(size);
  if (FreeBlock* block = free_lists[klass]) {
    free_lists[klass] = block->next;
    return Handed(reinterpret_cast<Header*>(block) - 1, klass, 0);
  }
  size_t whole = sizeof(Header) + ClassCapacity(klass);
  if (chunk_next == nullptr || static_cast<size_t>(chunk_end - chunk_next) < whole) {
    // Where the address space is too tight for a whole chunk, one just
    // large enough for this block.
    size_t length = kChunk;
    void* chunk = Map(length);
    if (chunk == nullptr) chunk = Map(length = PageRound(whole));
    if (chunk == nullptr) return nullptr;
    chunk_next = static_cast<char*>(chunk);
    chunk_end = chunk_next + length;
  }
  auto* header = reinterpret_cast<Header*>(chunk_next);
  chunk_next += whole;
  return Handed(header, klass, 0);
}

size_t Capacity(const Header* header) {
  return header->klass == kMapped ? header->mapped - sizeof(Header) : ClassCapacity(header->klass);
}

}  // namespace

extern "C" {

void* malloc(size_t size) noexcept { return Allocate(size); }

// A block that was not handed out, or is freed twice, means that the
// program's memory has been overwritten: the program ends.
void free(void* memory) noexcept {
  if (memory == nullptr) return;
  Header* header = HeaderOf(memory);
  header->mark = 0;
  if (header->klass == kMapped) {
    taviko::lean::SystemCall(SYS_munmap, reinterpret_cast<long>(header),
                             static_cast<long>(header->mapped));
    return;
  }
  auto* block = static_cast<FreeBlock*>(memory);
  block->next = free_lists[header->klass];
  free_lists[header->klass] = block;
}

void* calloc(size_t count, size_t size) noexcept {
  if (size != 0 && count > ~size_t{0} / size) {
    errno = ENOMEM;
    return nullptr;
  }
  void* memory = Allocate(count * size);
  if (memory != nullptr) std::memset(memory, 0, count * size);
  return memory;
}

void* realloc(void* memory, size_t size) noexcept {
  if (memory == nullptr) return Allocate(size);
  Header* header = HeaderOf(memory);
  size_t capacity = Capacity(header);
  if (size <= capacity && (header->klass != kMapped || size > kLargest)) return memory;
  if (header->klass == kMapped && size > kLargest) {
    size_t length = PageRound(size + sizeof(Header));
    long moved = taviko::lean::SystemCall(SYS_mremap, reinterpret_cast<long>(header),
                                          static_cast<long>(header->mapped),
                                          static_cast<long>(length), MREMAP_MAYMOVE);
    if (moved < 0 && moved > -4096) {
      errno = ENOMEM;
      return nullptr;
    }
    return Handed(reinterpret_cast<Header*>(moved), kMapped, length);
  }
  void* moved = Allocate(size);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, memory, capacity < size ? capacity : size);
  free(memory);
  return moved;
}

}  // extern "C"
