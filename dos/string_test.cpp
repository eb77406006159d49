// The DOS runtime's memory and string functions (string.cpp, under their
// host names) against the host's C library: every length up to a few
// words, at every alignment of source and target, overlapping moves both
// ways, and bytes above 0x7F where signs could go wrong.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "dos/c_library.h"

namespace {

// Each test runs a function on small buffers and takes the host library's answer, or a length
// known beforehand, as the right one. Functions that write run on two equally patterned arrays,
// one for each library, and the arrays are then compared whole, so a stray byte outside the
// requested range fails too. Searches are compared by returned pointer, comparisons by sign. No
// test leaves state for another. The area must exceed the furthest byte touched, which is offset 7
// plus 70 bytes in the copy test.
constexpr std::size_t kArea = 128;

// kArea bytes of a pattern that differs at every offset.
std::array<unsigned char, kArea> Pattern(unsigned seed) {
  // 37 is odd, so the products modulo 256 repeat only after 256 steps, and the 128 bytes are all
  // distinct.
  std::array<unsigned char, kArea> bytes{};
  for (std::size_t i = 0; i < kArea; ++i) bytes[i] = static_cast<unsigned char>(i * 37 + seed);
  return bytes;
}

// The C standard fixes only the sign of a comparison: memcmp in string.cpp returns -1 or 1, strcmp
// a byte difference.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST(DosStringTest, CopiesAndFillsAtEveryAlignmentAndLength) {
  for (std::size_t size = 0; size <= 70; ++size) {
    for (std::size_t from = 0; from < 8; ++from) {
      for (std::size_t to = 0; to < 8; ++to) {
        auto source = Pattern(1);
        auto expected = Pattern(2);
        // Seeds 1 and 2 give source and target different bytes at every pairing of these offsets,
        // so a byte left uncopied shows.
        auto got = Pattern(2);
        std::memcpy(expected.data() + to, source.data() + from, size);
        EXPECT_EQ(taviko_dos_memcpy(got.data() + to, source.data() + from, size), got.data() + to);
        EXPECT_EQ(got, expected) << "memcpy of " << size << " from +" << from << " to +" << to;
      }
      // Only the low byte counts: 0x180 must fill with 0x80, and -2 with 0xFE.
      for (int byte : {0, 0x41, 0xFF, 0x180, -2}) {
        auto expected = Pattern(3);
        auto got = Pattern(3);
        std::memset(expected.data() + from, byte, size);
        EXPECT_EQ(taviko_dos_memset(got.data() + from, byte, size), got.data() + from);
        EXPECT_EQ(got, expected) << "memset of " << size << " at +" << from << " with " << byte;
      }
    }
  }
}

TEST(DosStringTest, MovesOverlappingEitherWay) {
  for (std::size_t size = 0; size <= 48; ++size) {
    for (std::size_t from = 0; from < 24; ++from) {
      for (std::size_t to = 0; to < 24; ++to) {
        auto expected = Pattern(4);
        auto got = Pattern(4);
        std::memmove(expected.data() + to, expected.data() + from, size);
        // With size 48, from 0 to 1 takes the downward copy, while from 1 to 0 goes through
        // memcpy.
        EXPECT_EQ(taviko_dos_memmove(got.data() + to, got.data() + from, size), got.data() + to);
        EXPECT_EQ(got, expected) << "memmove of " << size << " from +" << from << " to +" << to;
      }
    }
  }
}

TEST(DosStringTest, ComparesAndSearchesAsUnsignedBytes) {
  for (std::size_t size = 0; size <= 40; ++size) {
    for (std::size_t offset = 0; offset < 8; ++offset) {
      auto left = Pattern(5);
      unsigned char* at = left.data() + offset;
      EXPECT_EQ(taviko_dos_memcmp(at, at, size), 0);
      for (std::size_t differ = 0; differ < size; ++differ) {
        // One of these may equal the byte it replaces; both libraries must then return 0.
        for (unsigned char other : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
          auto right = left;
          right[offset + differ] = other;
          EXPECT_EQ(Sign(taviko_dos_memcmp(at, right.data() + offset, size)),
                    Sign(std::memcmp(at, right.data() + offset, size)))
              << "memcmp of " << size << " differing at " << differ;
        }
        // The pattern's bytes are distinct, so the first match can only be at `differ`.
        int wanted = at[differ];
        EXPECT_EQ(taviko_dos_memchr(at, wanted, size), std::memchr(at, wanted, size));
        // The byte as a negative int, as char-typed callers pass it.
        EXPECT_EQ(taviko_dos_memchr(at, wanted - 256, size), std::memchr(at, wanted - 256, size));
      }
      // One past the end is not looked at.
      EXPECT_EQ(taviko_dos_memchr(at, at[size], size), std::memchr(at, at[size], size));
    }
  }
}

TEST(DosStringTest, MeasuresStringsAtEveryAlignment) {
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t offset = 0; offset < 8; ++offset) {
      // The terminator is the vector's last byte, and the bytes before it are nonzero, so only
      // that one can end the count.
      std::vector<char> text(offset + length + 1, '\x90');
      text[offset + length] = '\0';
      EXPECT_EQ(taviko_dos_strlen(text.data() + offset), length) << "at +" << offset;
    }
  }
}

TEST(DosStringTest, StringComparisonsAgreeInSign) {
  const std::vector<std::string> texts = {"",      "a",    "b",       "ab",   "abc",
                                          "abd",   "abcd", "\x80",    "\x01", "a\x80",
                                          "a\x7F", "ABC",  "abc\xFF", "zz"};
  for (const std::string& left : texts) {
    for (const std::string& right : texts) {
      EXPECT_EQ(Sign(taviko_dos_strcmp(left.c_str(), right.c_str())),
                Sign(std::strcmp(left.c_str(), right.c_str())))
          << '"' << left << "\" and \"" << right << '"';
      // The longest texts have four characters, so 5 takes in their terminator; "abc" and "abd"
      // are equal up to 2 and differ from 3.
      for (std::size_t size = 0; size <= 5; ++size) {
        EXPECT_EQ(Sign(taviko_dos_strncmp(left.c_str(), right.c_str(), size)),
                  Sign(std::strncmp(left.c_str(), right.c_str(), size)))
            << '"' << left << "\" and \"" << right << "\" up to " << size;
      }
    }
  }
}

TEST(DosStringTest, FindsCharactersAndSpans) {
  const char* text = "C:\\TAVIKO\\BASE1.ANS";
  // 0 must find the terminator, and 0x15C, cut to 0x5C, the first backslash.
  for (int c : {int{'C'}, int{'\\'}, int{'S'}, int{'1'}, int{'x'}, 0, 0x15C, -0x80}) {
    EXPECT_EQ(taviko_dos_strchr(text, c), std::strchr(text, c)) << c;
  }
  const char* high = "ab\xE9";
  EXPECT_EQ(taviko_dos_strchr(high, 0xE9), std::strchr(high, 0xE9));
  // The expected spans are 0, 1, 2, 14 (stopped by the '1') and 10 (stopped by the 'B').
  for (const char* accept : {"", "C", ":C", "ABCDEFGHIJKLMNOPQRSTUVWXYZ:\\", "\\:CTAVIKO"}) {
    EXPECT_EQ(taviko_dos_strspn(text, accept), std::strspn(text, accept)) << accept;
    EXPECT_EQ(taviko_dos_strspn("", accept), 0u);
  }
}

}  // namespace
