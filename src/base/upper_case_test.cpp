#include "base/upper_case.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cp437.h"

namespace taviko {
namespace {

// The small letters of code page 437 that have a capital, named by the glyph
// they show, and the byte of that capital in code page 850 (shown on this
// display as whatever glyph code page 437 has there). ÿ, ª and º become the
// plain letters.
struct Letter {
  char32_t small;
  int capital;
};
const Letter kLetters[] = {
    {U'ü', 0x9A}, {U'é', 0x90}, {U'â', 0xB6}, {U'ä', 0x8E}, {U'à', 0xB7}, {U'å', 0x8F},
    {U'ç', 0x80}, {U'ê', 0xD2}, {U'ë', 0xD3}, {U'è', 0xD4}, {U'ï', 0xD8}, {U'î', 0xD7},
    {U'ì', 0xDE}, {U'æ', 0x92}, {U'ô', 0xE2}, {U'ö', 0x99}, {U'ò', 0xE3}, {U'û', 0xEA},
    {U'ù', 0xEB}, {U'ÿ', 'Y'},  {U'¢', 0x9D}, {U'á', 0xB5}, {U'í', 0xD6}, {U'ó', 0xE0},
    {U'ú', 0xE9}, {U'ñ', 0xA5}, {U'ª', 'A'},  {U'º', 'O'},  {U'╞', 0xC7}, {U'Σ', 0xE5},
    {U'τ', 0xE8}, {U'∞', 0xED},
};

int Expected(int byte) {
  if (byte >= 'a' && byte <= 'z') return byte - 0x20;
  for (const Letter& letter : kLetters) {
    if (Cp437HighByte(letter.small) == byte) return letter.capital;
  }
  return byte;
}

TEST(UpperCaseFormTest, EveryNamedLetterIsInCodePage437) {
  for (const Letter& letter : kLetters)
    EXPECT_TRUE(Cp437HighByte(letter.small).has_value()) << static_cast<int>(letter.small);
}

TEST(UpperCaseFormTest, EveryByteOnItsOwn) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    const std::string upper = UpperCaseForm(text);
    ASSERT_EQ(upper.size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>(upper[0]), Expected(byte)) << "byte " << byte;
  }
}

TEST(UpperCaseFormTest, WholeTexts) {
  const std::pair<std::string, std::string> cases[] = {
      {"ans", "ANS"},
      {"n/a", "N/A"},
      {"n/\xA6", "N/A"},
      {"", ""},
      {"\x98", "Y"},
      {"Gif9\xC4\xB3", "GIF9\xC4\xB3"},
      {std::string("a\0b", 3), std::string("A\0B", 3)},
  };
  for (const auto& [text, upper] : cases) EXPECT_EQ(UpperCaseForm(text), upper) << text;
}

}  // namespace
}  // namespace taviko
