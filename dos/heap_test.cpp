// The DOS runtime's heap (heap.cpp, under its host names, over the block
// of host_memory.cpp): what the program's allocations look like (many small
// strings, vectors that grow by moving, the odd large buffer, running out),
// checked for alignment, bounds, overlap and contents, and the whole heap
// one free block again once everything is freed. Every test frees what it
// takes: the heap is one for the whole test program.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <vector>

#include "dos/c_library.h"

namespace {

// The largest block the heap hands out now.
std::size_t LargestBlock() {
  std::size_t low = 0, high = 1 << 21;  // low fits, high does not
  while (high - low > 1) {
    std::size_t middle = low + (high - low) / 2;
    void* block = taviko_dos_malloc(middle);
    if (block != nullptr) {
      taviko_dos_free(block);
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

unsigned char Fill(std::uintptr_t tag, std::size_t i) {
  return static_cast<unsigned char>(tag * 131 + i * 7 + 1);
}

void ExpectFilled(const void* memory, std::size_t size, std::uintptr_t tag) {
  for (std::size_t i = 0; i < size; ++i) {
    if (static_cast<const unsigned char*>(memory)[i] != Fill(tag, i)) {
      ADD_FAILURE() << "byte " << i << " of " << size << " changed";
      return;
    }
  }
}

// The blocks handed out, by address, each with its size and the tag its
// bytes were filled from.
class LiveBlocks {
 public:
  // Checks a block just handed out of `size` bytes, and fills it.
  void Add(void* memory, std::size_t size, std::uintptr_t tag) {
    auto at = reinterpret_cast<std::uintptr_t>(memory);
    taviko::dos::HeapMemory heap = taviko::dos::TakeHeapMemory();
    EXPECT_EQ(at % 16, 0u) << "not aligned to 16";
    EXPECT_TRUE(at >= heap.start && at + size <= heap.end) << "outside the heap";
    auto next = blocks_.lower_bound(at);
    if (next != blocks_.end()) {
      EXPECT_LE(at + size, next->first) << "overlaps the next block";
    }
    if (next != blocks_.begin()) {
      auto previous = std::prev(next);
      EXPECT_LE(previous->first + previous->second.size, at) << "overlaps the previous block";
    }
    for (std::size_t i = 0; i < size; ++i) static_cast<unsigned char*>(memory)[i] = Fill(tag, i);
    blocks_[at] = {size, tag};
  }

  // Checks that a block still holds what it was filled with.
  void ExpectIntact(const void* memory) const {
    const Block& block = blocks_.at(reinterpret_cast<std::uintptr_t>(memory));
    ExpectFilled(memory, block.size, block.tag);
  }
  void ExpectAllIntact() const {
    for (const auto& [at, block] : blocks_)
      ExpectFilled(reinterpret_cast<void*>(at), block.size, block.tag);
  }

  void Forget(const void* memory) { blocks_.erase(reinterpret_cast<std::uintptr_t>(memory)); }

  std::size_t Count() const { return blocks_.size(); }
  std::size_t SizeOf(const void* memory) const {
    return blocks_.at(reinterpret_cast<std::uintptr_t>(memory)).size;
  }
  std::uintptr_t TagOf(const void* memory) const {
    return blocks_.at(reinterpret_cast<std::uintptr_t>(memory)).tag;
  }
  // The address of the block at index `index` in address order.
  void* Nth(std::size_t index) const {
    return reinterpret_cast<void*>(std::next(blocks_.begin(), static_cast<long>(index))->first);
  }

 private:
  struct Block {
    std::size_t size;
    std::uintptr_t tag;
  };
  std::map<std::uintptr_t, Block> blocks_;
};

// Sizes as the program asks for them: mostly strings and small nodes,
// some vectors, now and then a buffer of kilobytes or more.
// cppcheck-suppress constParameter
std::size_t ProgramSize(std::mt19937& random) {
  unsigned kind = random() % 100;
  if (kind < 70) return random() % 64 + 1;
  if (kind < 90) return random() % 1024 + 1;
  if (kind < 98) return random() % 16384 + 1;
  return random() % 200000 + 1;
}

TEST(DosHeapTest, MixedAllocationsKeepTheirBytesAndGiveTheHeapBack) {
  const std::size_t whole = LargestBlock();
  ASSERT_GT(whole, 400u * 1024);
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 random(seed);
    LiveBlocks live;
    std::uintptr_t tag = 0;
    int refused = 0;
    for (int step = 0; step < 4000; ++step) {
      unsigned action = random() % 10;
      if (action < 5 || live.Count() == 0) {
        std::size_t size = ProgramSize(random);
        void* memory = taviko_dos_malloc(size);
        if (memory == nullptr)
          ++refused;
        else
          live.Add(memory, size, ++tag);
      } else if (action < 9) {
        void* memory = live.Nth(random() % live.Count());
        live.ExpectIntact(memory);
        live.Forget(memory);
        taviko_dos_free(memory);
      } else {
        // A vector growing: a larger block, the contents moved over.
        void* memory = live.Nth(random() % live.Count());
        std::size_t old_size = live.SizeOf(memory);
        std::uintptr_t old_tag = live.TagOf(memory);
        std::size_t size = old_size * 2 + random() % 64;
        void* moved = taviko_dos_realloc(memory, size);
        if (moved == nullptr) {
          ++refused;
          live.ExpectIntact(memory);
          continue;
        }
        live.Forget(memory);
        ExpectFilled(moved, old_size, old_tag);
        live.Add(moved, size, ++tag);
      }
      if (step % 500 == 0) live.ExpectAllIntact();
    }
    live.ExpectAllIntact();
    while (live.Count() > 0) {
      void* memory = live.Nth(0);
      live.ExpectIntact(memory);
      live.Forget(memory);
      taviko_dos_free(memory);
    }
    EXPECT_GT(refused, 0) << "seed " << seed << " never filled the heap";
    EXPECT_EQ(LargestBlock(), whole) << "seed " << seed;
  }
}

TEST(DosHeapTest, ReallocKeepsContentsAndPlace) {
  auto* block = static_cast<unsigned char*>(taviko_dos_realloc(nullptr, 40));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 40; ++i) block[i] = static_cast<unsigned char>(i + 1);
  // Shrinking, or growing within the block's rounding, stays in place.
  EXPECT_EQ(taviko_dos_realloc(block, 8), block);
  EXPECT_EQ(taviko_dos_realloc(block, 40), block);
  // A block in the way: growing moves it, with its bytes.
  void* neighbour = taviko_dos_malloc(16);
  auto* grown = static_cast<unsigned char*>(taviko_dos_realloc(block, 5000));
  ASSERT_NE(grown, nullptr);
  EXPECT_NE(grown, block);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(grown[i], i + 1) << i;
  // More than the heap holds: refused, and the block is still there.
  EXPECT_EQ(taviko_dos_realloc(grown, 4u << 20), nullptr);
  EXPECT_EQ(taviko_dos_realloc(grown, ~std::size_t{0}), nullptr);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(grown[i], i + 1) << i;
  taviko_dos_free(grown);
  taviko_dos_free(neighbour);
}

TEST(DosHeapTest, CallocZeroesReusedMemoryAndRefusesOverflow) {
  const std::size_t whole = LargestBlock();
  void* dirty = taviko_dos_malloc(3000);
  ASSERT_NE(dirty, nullptr);
  std::memset(dirty, 0xAA, 3000);
  taviko_dos_free(dirty);
  auto* clean = static_cast<unsigned char*>(taviko_dos_calloc(100, 30));
  ASSERT_NE(clean, nullptr);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(clean[i], 0) << i;
  taviko_dos_free(clean);
  EXPECT_EQ(taviko_dos_calloc(~std::size_t{0} / 2, 3), nullptr);
  EXPECT_EQ(taviko_dos_calloc(1, whole + 1), nullptr);
  EXPECT_EQ(LargestBlock(), whole);
}

TEST(DosHeapTest, EdgesOfTheContract) {
  const std::size_t whole = LargestBlock();
  void* empty = taviko_dos_malloc(0);
  void* other = taviko_dos_malloc(0);
  EXPECT_NE(empty, nullptr);
  EXPECT_NE(empty, other);
  EXPECT_EQ(taviko_dos_malloc(whole + 1), nullptr);
  EXPECT_EQ(taviko_dos_malloc(~std::size_t{0}), nullptr);
  EXPECT_EQ(taviko_dos_aligned_alloc(32, 64), nullptr);
  void* aligned = taviko_dos_aligned_alloc(16, 64);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 16, 0u);
  taviko_dos_free(nullptr);
  taviko_dos_free(aligned);
  taviko_dos_free(other);
  taviko_dos_free(empty);
  EXPECT_EQ(LargestBlock(), whole);
}

TEST(DosHeapDeathTest, FreeingABlockTwiceOrNotHandedOutEndsTheProgram) {
  EXPECT_EXIT(
      {
        void* block = taviko_dos_malloc(24);
        taviko_dos_free(block);
        taviko_dos_free(block);
      },
      testing::ExitedWithCode(255), "Memory management corrupted");
  EXPECT_EXIT(
      {
        auto* block = static_cast<char*>(taviko_dos_malloc(64));
        taviko_dos_free(block + 16);
      },
      testing::ExitedWithCode(255), "Memory management corrupted");
}

}  // namespace
