// The DOS runtime's own C library (dos/c_library.h, compiled for the host
// under prefixed names) against the host's. The first byte picks a part:
// formats built from the input, compared byte for byte with snprintf at
// several capacities; memory moves, comparisons and searches on the
// input's bytes; or a pattern of allocations, frees and reallocations whose
// blocks must stay aligned, inside the heap, apart and intact, with the
// whole heap one free block again once they are all freed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/c_library.h"

namespace {

// Aborts instead of using assert, so the checks hold in builds with NDEBUG too, and the fuzzer
// records the input as a crash.
void Check(bool holds) {
  if (!holds) std::abort();
}

// The input, read a byte at a time; zeros once it is used up.
struct Input {
  // Borrowed from the fuzzer, not owned. Byte() moves data and size together, so data always
  // points at the next unread byte while size is above zero.
  const std::uint8_t* data;
  std::size_t size;

  bool Empty() const { return size == 0; }
  std::uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  // The first byte drawn ends up highest: an input of just 01 gives 0x0100000000000000, the rest
  // being filled with zeros.
  std::uint64_t Word() {
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i) word = word << 8 | Byte();
    return word;
  }
};

// ---- formats

template <typename... Arguments>
void CompareFormat(const char* format, Arguments... arguments) {
  // Formats once with the host's snprintf as the reference, then repeats the call on the runtime
  // at each capacity. The arguments go through C varargs, so their types must be exactly what the
  // format names.
  char expected[512];
  int expected_length = std::snprintf(expected, sizeof expected, format, arguments...);
  // Keeps the reference whole and makes every capacity below, up to length + 1 and 500, fit in the
  // 512-byte buffers.
  Check(expected_length >= 0 && expected_length < 480);
  auto length = static_cast<std::size_t>(expected_length);
  // For a length of 5 these are 0, 1, 2, 5, 6 and 500: count only, terminator only, cut in the
  // middle, last character lost, exact fit, and room to spare.
  for (std::size_t capacity :
       {std::size_t{0}, std::size_t{1}, length / 2, length, length + 1, std::size_t{500}}) {
    char got[512];
    // The filler shows a write one past the capacity, which is tested at got[capacity].
    std::memset(got, 0x55, sizeof got);
    int got_length =
        taviko_dos_snprintf(capacity == 0 ? nullptr : got, capacity, format, arguments...);
    // With capacity 5 and length 10, four characters are kept, the terminator is at got[4] and
    // got[5] must still be filler. The returned length must be 10 even so. The comparison is by
    // memcmp because %c can put a zero byte into the output.
    std::size_t kept = capacity == 0 ? 0 : std::min(capacity - 1, length);
    bool same = got_length == expected_length &&
                (capacity == 0 || (std::memcmp(got, expected, kept) == 0 && got[kept] == '\0')) &&
                (capacity >= sizeof got || got[capacity] == 0x55);
    if (!same) {
      std::fprintf(stderr, "format \"%s\" at capacity %zu: host %d \"%s\", runtime %d \"%.*s\"\n",
                   format, capacity, expected_length, expected, got_length, static_cast<int>(kept),
                   got);
      std::abort();
    }
  }
}

// Calls `compare` with the star width and precision, when the format has
// them, ahead of the value.
template <typename Compare, typename Value>
void WithStars(Compare compare, std::optional<int> width, std::optional<int> precision,
               Value value) {
  // A star takes its int from the argument list in the order it stands in the format, so width
  // comes before precision and both before the value.
  if (width && precision)
    compare(*width, *precision, value);
  else if (width)
    compare(*width, value);
  else if (precision)
    compare(*precision, value);
  else
    compare(value);
}

// One conversion of the claimed set, with what is in front of it.
void FuzzOneConversion(Input& input) {
  // Builds the format piece by piece in the order printf requires: literal text, flags, width,
  // precision, length, conversion. The order in which bytes are drawn is part of the input's
  // meaning, so changing it changes what saved inputs test.
  std::string format;
  for (int literal = input.Byte() % 4; literal > 0; --literal) {
    char c = static_cast<char>(input.Byte() | 1);  // never the zero
    format += c == '%' ? '!' : c;
  }
  const char conversion = "diouxXcs%"[input.Byte() % 9];
  format += '%';
  // "%%" takes no argument; printf ignores the surplus 0.
  if (conversion == '%') return CompareFormat((format + '%').c_str(), 0);
  const bool integer = std::strchr("diouxX", conversion) != nullptr;
  const bool is_signed = conversion == 'd' || conversion == 'i';
  std::uint8_t flags = input.Byte();
  if (flags & 1) format += '-';
  // 0, + and space mean something for numbers only, # for o, x and X.
  if ((flags & 2) && integer) format += '0';
  if ((flags & 4) && integer) format += '+';
  if ((flags & 8) && integer) format += ' ';
  if ((flags & 16) && integer && !is_signed && conversion != 'u') format += '#';
  // star_width and star_precision are passed as arguments; precision is the one in effect, however
  // it was written, and decides how a string's buffer is made.
  std::optional<int> star_width, star_precision, precision;
  std::uint8_t width = input.Byte();
  // A width byte of 4 gives 4 / 3 + 1 = 2. The added 1 keeps the number from being a 0, which
  // would be read as a flag.
  if (width % 3 == 1) format += std::to_string(width / 3 % 99 + 1);
  if (width % 3 == 2) {
    format += '*';
    // From -99 to 99; a negative width means left-justified in its absolute value.
    star_width = static_cast<int>(input.Byte() % 199) - 99;
  }
  std::uint8_t precision_kind = input.Byte();
  if (precision_kind % 4 == 1) {
    // A point with no digits means precision zero.
    format += '.';
    precision = 0;
  } else if (precision_kind % 4 == 2) {
    precision = precision_kind / 4 % 40;
    format += '.' + std::to_string(*precision);
  } else if (precision_kind % 4 == 3) {
    format += ".*";
    star_precision = static_cast<int>(input.Byte() % 199) - 99;
    // A negative star precision counts as none given, so a string must then have its terminator.
    precision = *star_precision < 0 ? std::nullopt : star_precision;
  }
  static const char* const kLengths[] = {"", "hh", "h", "l", "ll", "j", "z", "t"};
  const char* length = integer ? kLengths[input.Byte() % 8] : "";
  format += length;
  format += conversion;
  // Holds format by reference, so format must be complete here and outlive the calls.
  auto compare = [&](auto... arguments) { CompareFormat(format.c_str(), arguments...); };
  std::uint64_t value = input.Word();
  std::string_view size(length);
  if (conversion == 'c')
    return WithStars(compare, star_width, star_precision, static_cast<int>(value & 0xFF));
  if (conversion == 's') {
    std::string text;
    for (int n = input.Byte() % 24; n > 0; --n) text += static_cast<char>(input.Byte() | 1);
    // With a text of 10 bytes and precision 4, the block holds just those 4, so under
    // AddressSanitizer a read of a fifth is reported. If the precision exceeds the text, the
    // terminator has to stop the conversion instead, and the string's own buffer is used.
    if (precision && static_cast<std::size_t>(*precision) <= text.size()) {
      // Exactly as long as the precision lets it be read, no terminator.
      std::unique_ptr<char[]> exact(new char[std::max(*precision, 1)]);
      std::memcpy(exact.get(), text.data(), static_cast<std::size_t>(*precision));
      return WithStars(compare, star_width, star_precision, static_cast<const char*>(exact.get()));
    }
    return WithStars(compare, star_width, star_precision, text.c_str());
  }
  if (is_signed) {
    if (size == "l")
      return WithStars(compare, star_width, star_precision, static_cast<long>(value));
    if (size == "ll" || size == "j")
      return WithStars(compare, star_width, star_precision, static_cast<long long>(value));
    if (size == "z" || size == "t")
      return WithStars(compare, star_width, star_precision, static_cast<std::ptrdiff_t>(value));
    // Also serves hh and h, whose arguments travel as int and are narrowed by the conversion
    // itself: 0x1FF under %hhd must print -1.
    return WithStars(compare, star_width, star_precision, static_cast<int>(value));
  }
  if (size == "l")
    return WithStars(compare, star_width, star_precision, static_cast<unsigned long>(value));
  if (size == "ll" || size == "j")
    return WithStars(compare, star_width, star_precision, static_cast<unsigned long long>(value));
  if (size == "z" || size == "t")
    return WithStars(compare, star_width, star_precision, static_cast<std::size_t>(value));
  WithStars(compare, star_width, star_precision, static_cast<unsigned>(value));
}

// ---- memory and strings

int Sign(int value) { return (value > 0) - (value < 0); }

// Runs each operation on area with the runtime and on a copy with the host, then compares all 256
// bytes, so a stray write outside the requested range shows as well.
void FuzzStrings(Input& input) {
  unsigned char area[256];
  for (unsigned char& byte : area) byte = input.Byte();
  // Ends any string started within area, whatever the input put there.
  area[255] = 0;
  while (!input.Empty()) {
    std::uint8_t action = input.Byte();
    // Offset and length are at most 127 each, so a range ends before index 254 and stays inside
    // area.
    std::size_t a = input.Byte() % 128, b = input.Byte() % 128, n = input.Byte() % 128;
    // With the high bit of action set, c is negative: 0x41 becomes -191, which must still act as
    // the byte 0x41.
    int c = static_cast<int>(input.Byte()) - (action & 0x80 ? 256 : 0);
    unsigned char expected[256];
    std::memcpy(expected, area, sizeof area);
    switch (action % 8) {
      case 0:
        Check(taviko_dos_memmove(area + a, area + b, n) == area + a);
        std::memmove(expected + a, expected + b, n);
        break;
      case 1:
        // memcpy must not be given overlapping ranges: the source stays below 128 and the
        // destination starts there.
        Check(taviko_dos_memcpy(area + 128 + a % 64, area + b % 64, n % 64) == area + 128 + a % 64);
        std::memcpy(expected + 128 + a % 64, expected + b % 64, n % 64);
        break;
      case 2:
        Check(taviko_dos_memset(area + a, c, n) == area + a);
        std::memset(expected + a, c, n);
        break;
      case 3:
        // The standard fixes only the sign of the result, not its size.
        Check(Sign(taviko_dos_memcmp(area + a, area + b, n)) ==
              Sign(std::memcmp(area + a, area + b, n)));
        break;
      case 4:
        Check(taviko_dos_memchr(area + a, c, n) == std::memchr(area + a, c, n));
        break;
      case 5: {
        auto* left = reinterpret_cast<const char*>(area + a);
        auto* right = reinterpret_cast<const char*>(area + b);
        Check(Sign(taviko_dos_strcmp(left, right)) == Sign(std::strcmp(left, right)));
        Check(Sign(taviko_dos_strncmp(left, right, n)) == Sign(std::strncmp(left, right, n)));
        break;
      }
      case 6: {
        auto* text = reinterpret_cast<const char*>(area + a);
        Check(taviko_dos_strlen(text) == std::strlen(text));
        Check(taviko_dos_strchr(text, c) == std::strchr(text, c));
        break;
      }
      default: {
        auto* text = reinterpret_cast<const char*>(area + a);
        // A set of at most 15 characters ending at the final zero; b % 16 == 0 gives the empty
        // set.
        auto* accept = reinterpret_cast<const char*>(area + 255 - b % 16);
        Check(taviko_dos_strspn(text, accept) == std::strspn(text, accept));
        break;
      }
    }
    area[255] = expected[255] = 0;
    Check(std::memcmp(area, expected, sizeof area) == 0);
  }
}

// ---- the heap

std::size_t LargestBlock() {
  // Bisects: low is 0 or a size that was granted, high a size refused or the 2 MiB starting bound,
  // which the heap is taken to be below. Each trial block is freed at once.
  std::size_t low = 0, high = 1 << 21;
  while (high - low > 1) {
    std::size_t middle = low + (high - low) / 2;
    void* block = taviko_dos_malloc(middle);
    if (block != nullptr) taviko_dos_free(block);
    (block != nullptr ? low : high) = middle;
  }
  return low;
}

struct Live {
  unsigned char* memory;
  std::size_t size;
  std::uint8_t tag;
};

void Fill(const Live& block) {
  // Neighbouring bytes differ by 7 (tag 3 gives 3, 10, 17), so contents moved by a few bytes are
  // noticed.
  for (std::size_t i = 0; i < block.size; ++i)
    block.memory[i] = static_cast<unsigned char>(block.tag + i * 7);
}
// The size is separate from block.size because a reallocation preserves only the shorter of the
// old and new lengths.
bool Intact(const Live& block, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (block.memory[i] != static_cast<unsigned char>(block.tag + i * 7)) return false;
  return true;
}

// Checks a block just handed out against the heap and the other blocks,
// and fills it.
void Take(std::vector<Live>& live, const Live& block) {
  auto at = reinterpret_cast<std::uintptr_t>(block.memory);
  taviko::dos::HeapMemory heap = taviko::dos::TakeHeapMemory();
  Check(at % 16 == 0 && at >= heap.start && at + block.size <= heap.end);
  for (const Live& other : live) {
    auto other_at = reinterpret_cast<std::uintptr_t>(other.memory);
    Check(at + block.size <= other_at || other_at + other.size <= at);
    // Two blocks of size 0 at one address would pass the range test above, yet must be distinct.
    Check(at != other_at);
  }
  Fill(block);
  live.push_back(block);
}

std::size_t RequestSize(Input& input) {
  std::uint8_t kind = input.Byte();
  std::size_t low = input.Byte() | std::size_t{input.Byte()} << 8;
  // Five kinds in eight ask for under 256 bytes, two for under 16384 and one for up to 655350.
  if (kind % 8 < 5) return low % 256;
  if (kind % 8 < 7) return low % 16384;
  return low * 10;  // up to beyond the heap
}

void FuzzHeap(Input& input) {
  // Measured on the first call, while no block is live. Later runs in the same process are held to
  // the same figure, so each must free everything it took.
  static const std::size_t whole = LargestBlock();
  std::vector<Live> live;
  std::uint8_t tag = 0;
  while (!input.Empty()) {
    std::uint8_t action = input.Byte();
    std::size_t which = live.empty() ? 0 : input.Byte() % live.size();
    // With nothing live, a free or reallocation turns into an allocation, so which is a valid
    // index wherever it is used.
    if (action % 4 == 0 || (live.empty() && action % 4 != 1)) {
      std::size_t size = RequestSize(input);
      // A refusal is a legal answer, not an error. The else branch frees a block beyond the 64
      // kept, and also passes null to free.
      if (void* memory = taviko_dos_malloc(size); memory != nullptr && live.size() < 64)
        Take(live, {static_cast<unsigned char*>(memory), size, ++tag});
      else
        taviko_dos_free(memory);
    } else if (action % 4 == 1) {
      std::size_t count = input.Byte() % 64, size = RequestSize(input) % 1024;
      auto* memory = static_cast<unsigned char*>(taviko_dos_calloc(count, size));
      // Memory reused from freed blocks may still hold their fill pattern, so calloc has to clear
      // it.
      for (std::size_t i = 0; memory != nullptr && i < count * size; ++i) Check(memory[i] == 0);
      taviko_dos_free(memory);
    } else if (action % 4 == 2) {
      Check(Intact(live[which], live[which].size));
      taviko_dos_free(live[which].memory);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(which));
    } else {
      Live block = live[which];
      std::size_t size = RequestSize(input);
      void* moved = taviko_dos_realloc(block.memory, size);
      // Null is taken as a refusal, for any size: the old block stays in live and must be
      // unchanged.
      if (moved == nullptr) {
        Check(Intact(block, block.size));
        continue;
      }
      // Must come before Take, which would otherwise find a block resized in place overlapping its
      // own old entry.
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(which));
      // Old size and tag at the new address, to verify the carried-over bytes before Take refills
      // them: 100 to 40 or 40 to 100 both check 40.
      Live kept{static_cast<unsigned char*>(moved), block.size, block.tag};
      Check(Intact(kept, std::min(block.size, size)));
      Take(live, {kept.memory, size, ++tag});
    }
  }
  for (const Live& block : live) {
    Check(Intact(block, block.size));
    taviko_dos_free(block.memory);
  }
  // Freed neighbours that were not merged, or a block lost, would leave a smaller largest block.
  Check(LargestBlock() == whole);
}

}  // namespace

// AddressSanitizer's own check of printf's arguments reads a string with a
// precision from the arguments (%.*s) as far as its terminator, which the
// strings made for that case do not have; the block's bounds are checked
// all the same.
extern "C" const char* __asan_default_options() { return "check_printf=0"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input{data, size};
  // The strings part spends its next 256 bytes filling its area, so a shorter input performs no
  // operations there.
  switch (input.Byte() % 3) {
    case 0:
      while (!input.Empty()) FuzzOneConversion(input);
      break;
    case 1:
      FuzzStrings(input);
      break;
    default:
      FuzzHeap(input);
      break;
  }
  return 0;
}
