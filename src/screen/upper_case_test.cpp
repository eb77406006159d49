/*
 * Checks UpperCaseForm against expected results held here, first for each of the 256 byte values
 * as a one-byte text, then for whole texts. Expected works out the answer for one byte from the
 * a-z rule and kCapitals, so a change to the mapping has to be made there too.
 */
#include "screen/upper_case.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace taviko {
namespace {

// Every byte the form changes, other than a to z.
const std::map<int, int> kCapitals = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
    {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
    {0x97, 0xEB}, {0x98, 0x59}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0},
    {0xA3, 0xE9}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xC6, 0xC7}, {0xE4, 0xE5},
    {0xE7, 0xE8}, {0xEC, 0xED},
};

int Expected(int byte) {
  if (byte >= 'a' && byte <= 'z') return byte - 0x20;
  auto found = kCapitals.find(byte);
  return found == kCapitals.end() ? byte : found->second;
}

TEST(UpperCaseFormTest, EveryByteOnItsOwn) {
  for (int byte = 0; byte < 256; ++byte) {
    // The count-and-char constructor makes byte 0 a text of length one.
    const std::string text(1, static_cast<char>(byte));
    const std::string upper = UpperCaseForm(text);
    ASSERT_EQ(upper.size(), 1u);
    // Where char is signed, 0x9A would compare as -102 without this cast.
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
