// The DOS runtime's formatting (format.cpp, under its host names) against
// the host's C library, on the conversions that it claims.

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos/c_library.h"

namespace {

// The host's and the runtime's snprintf at every capacity that matters
// (none, one byte, half the text, the text without and with its zero, and
// more): the same count, the same bytes kept, a zero after them, and
// nothing written past the capacity.
template <typename... Arguments>
void ExpectAsHost(const char* format, Arguments... arguments) {
  char expected[512];
  int expected_length = std::snprintf(expected, sizeof expected, format, arguments...);
  ASSERT_GE(expected_length, 0) << format;
  ASSERT_LT(expected_length, 400) << format;
  auto length = static_cast<std::size_t>(expected_length);
  for (std::size_t capacity :
       {std::size_t{0}, std::size_t{1}, length / 2, length, length + 1, std::size_t{500}}) {
    char got[512];
    std::memset(got, 0x55, sizeof got);
    int got_length =
        taviko_dos_snprintf(capacity == 0 ? nullptr : got, capacity, format, arguments...);
    EXPECT_EQ(got_length, expected_length) << format << " at capacity " << capacity;
    if (capacity == 0) continue;
    std::size_t kept = std::min(capacity - 1, length);
    EXPECT_EQ(std::string(got, kept), std::string(expected, kept))
        << format << " at capacity " << capacity;
    EXPECT_EQ(got[kept], '\0') << format << " at capacity " << capacity;
    if (capacity < sizeof got) {
      EXPECT_EQ(got[capacity], 0x55) << format << " wrote past capacity " << capacity;
    }
  }
}

// What the program, its DOS test programs and libstdc++'s messages ask
// of it.
TEST(DosFormatTest, TheFormatsInUseReadAsTheHostWrites) {
  ExpectAsHost("%s: __pos (which is %zu) > this->size() (which is %zu)", "basic_string::substr",
               std::size_t{12}, std::size_t{4});
  ExpectAsHost("basic_string::at: __n (which is %zu) >= this->size() (which is %zu)",
               std::size_t{4294967295u}, std::size_t{0});
  ExpectAsHost("%02u:%02u:%02u.%02u\r\n", 7u, 0u, 59u, 100u);
  ExpectAsHost("TAIL=%u:%s\r\n", 3u, " /?");
  ExpectAsHost("INT%X=%04X:%04X\r\n", 0x23u, 0xF000u, 0x1Au);
  ExpectAsHost("FAIL %s: expected %x, got %x\r\n", "cmovel", 0xDEADBEEFu, 0u);
  ExpectAsHost("register cc %d %d,%d", 14, -1, INT_MIN);
  ExpectAsHost("%d checks, %d failed\r\n", 121, 0);
  ExpectAsHost("\x1B[%d;%d%c", 25, 80, 'H');
  ExpectAsHost("taviko: %s\n", "");
  ExpectAsHost(".taviko-copy-%06d", 42);
  ExpectAsHost("100%% of %s, %c%c", "it", '\0', 'x');
}

// Every flag, width and precision on every integer conversion, at the
// values where signs, zeros and the widest numbers show.
TEST(DosFormatTest, IntegersReadAsTheHostWrites) {
  const std::vector<std::string> flag_sets = {"",   "-",  "0",  "+",  " ",  "#",
                                              "-+", "0#", "+ ", "-0", "0+", "- #"};
  const std::vector<std::string> widths = {"", "1", "5", "12"};
  const std::vector<std::string> precisions = {"", ".", ".0", ".1", ".3", ".12"};
  const std::vector<int> values = {0, 1, -1, 7, -42, 255, 4096, INT_MAX, INT_MIN};
  for (char conversion : std::string("diouxX")) {
    for (const std::string& flags : flag_sets) {
      bool signed_conversion = conversion == 'd' || conversion == 'i';
      // '#' has no meaning for d, i and u.
      if (flags.find('#') != std::string::npos && (signed_conversion || conversion == 'u'))
        continue;
      for (const std::string& width : widths) {
        for (const std::string& precision : precisions) {
          std::string format = "<%" + flags + width + precision + conversion + ">";
          for (int value : values) {
            if (signed_conversion)
              ExpectAsHost(format.c_str(), value);
            else
              ExpectAsHost(format.c_str(), static_cast<unsigned>(value));
          }
        }
      }
    }
  }
}

TEST(DosFormatTest, LengthModifiersReadTheirTypes) {
  ExpectAsHost("%hhd %hhu %hhx", 300, 511u, 0x1FFu);
  ExpectAsHost("%hd %hu %ho", 70000, 70000u, 0x12345u);
  ExpectAsHost("%ld %lu %lx", LONG_MIN, ULONG_MAX, 0xFEDCBA98UL);
  ExpectAsHost("%lld %llu %llX %llo", LLONG_MIN, ULLONG_MAX, 0x123456789ABCDEFull, 1ull << 63);
  ExpectAsHost("%jd %ju", INTMAX_MIN, UINTMAX_MAX);
  ExpectAsHost("%zu %zx %zd", SIZE_MAX, std::size_t{0xABC}, static_cast<std::ptrdiff_t>(-5));
  ExpectAsHost("%td %tu", static_cast<std::ptrdiff_t>(-123456789), static_cast<std::ptrdiff_t>(77));
  // Each takes its own argument: a wrong size would shift the next one.
  ExpectAsHost("%lld|%d|%hhd|%zu|%s", -1ll, 2, 3, std::size_t{4}, "five");
}

TEST(DosFormatTest, WidthsAndPrecisionsFromTheArguments) {
  ExpectAsHost("[%*d]", 6, 42);
  ExpectAsHost("[%*d]", -6, 42);
  ExpectAsHost("[%-*d]", 6, -42);
  ExpectAsHost("[%.*d]", 4, 42);
  ExpectAsHost("[%.*d]", -1, 42);
  ExpectAsHost("[%.*d]", 0, 0);
  ExpectAsHost("[%*.*x]", 8, 5, 0xABu);
  ExpectAsHost("[%0*d]", 7, -3);
  ExpectAsHost("[%*s|%-*s]", 5, "ab", 5, "cd");
  ExpectAsHost("[%.*s]", 3, "abcdef");
  ExpectAsHost("[%*.*s]", -7, 2, "abcdef");
  ExpectAsHost("[%*c]", 3, 'z');
}

TEST(DosFormatTest, StringsAndCharacters) {
  for (const char* format : {"[%s]", "[%5s]", "[%-5s]", "[%.0s]", "[%.2s]", "[%8.3s]", "[%-8.3s]",
                             "[%.20s]", "[%1s]", "[%05s]"}) {
    for (const char* text : {"", "a", "abcdef", "\xC9\xCD\xBB ansi"}) ExpectAsHost(format, text);
  }
  for (const char* format : {"[%c]", "[%3c]", "[%-3c]", "[%1c]"}) {
    for (int c : {int{'A'}, int{' '}, 0, 0xB0, -1}) ExpectAsHost(format, c);
  }
  ExpectAsHost("no conversion at all", 0);
  ExpectAsHost("", 0);
  ExpectAsHost("%%%%%s%%", "x");
}

// A precision bounds the string: no byte past it is read, so the text needs
// no terminating zero (the sanitizers see a read past the block).
TEST(DosFormatTest, APrecisionReadsNoFurtherThanItAllows) {
  std::vector<char> unterminated = {'a', 'b', 'c', 'd'};
  char out[16];
  EXPECT_EQ(taviko_dos_snprintf(out, sizeof out, "%.4s|%.*s", unterminated.data(), 2,
                                unterminated.data()),
            7);
  EXPECT_STREQ(out, "abcd|ab");
}

TEST(DosFormatTest, SprintfAndVsnprintfAreTheSameFormatter) {
  char out[64];
  EXPECT_EQ(taviko_dos_sprintf(out, "%-4d|%04X|%s", 7, 0xBEEFu, "end"), 13);
  EXPECT_STREQ(out, "7   |BEEF|end");
}

}  // namespace
