/*
 * Checks the code page 437 table by sample glyphs, by the distinctness of its glyphs, and by their
 * UTF-8 encoding.
 */
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace taviko {
namespace {

TEST(Cp437Test, GlyphsOfSampleBytes) {
  struct Case {
    unsigned char byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'},      {0x0A, U'◙'}, {0x1B, U'←'}, {0x1F, U'▼'},
      {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'},      {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'},
      {0xB0, U'░'}, {0xB3, U'│'}, {0xC4, U'─'},      {0xDA, U'┌'}, {0xD9, U'┘'}, {0xE1, U'ß'},
      {0xE6, U'µ'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437Test, EveryByteHasItsOwnPrintableGlyph) {
  std::set<char32_t> seen;
  // Byte 0 is left out: it shows the same blank as 20h, so it would add no glyph.
  for (int byte = 1; byte < 256; ++byte) {
    char32_t glyph = Cp437Glyph(static_cast<unsigned char>(byte));
    EXPECT_GE(glyph, U' ') << byte;
    // Bars DEL and the control codes 80h-9Fh; U+00A0, the glyph of FFh, just passes.
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << byte;
    seen.insert(glyph);
  }
  EXPECT_EQ(seen.size(), 255u);
}

TEST(Cp437Test, Utf8Encoding) {
  std::string out;
  for (unsigned char byte : {0x41, 0xE1, 0xC4, 0x01}) AppendGlyphUtf8(out, byte);
  // Covers lengths of one, two and three bytes: E1h is U+00DF, hence C3 9F.
  EXPECT_EQ(out, "A\xC3\x9F\xE2\x94\x80\xE2\x98\xBA");
}

}  // namespace
}  // namespace taviko
