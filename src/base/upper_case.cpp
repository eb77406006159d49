/*
 * Upper-cases byte strings in two ways: through a 256-entry table built at compile time, which
 * also covers accented letters, or by the plain a-z rule alone. Both replace byte for byte, so the
 * length stays the same and zero bytes inside a text pass through.
 */
#include "base/upper_case.h"

#include <algorithm>
#include <array>

namespace taviko {
namespace {

struct Mapping {
  unsigned char from;
  unsigned char to;
};

// The accented small letters of code page 437 and their capitals.
constexpr Mapping kAccentedCapitals[] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
    {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
    {0x97, 0xEB}, {0x98, 0x59}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0},
    {0xA3, 0xE9}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xC6, 0xC7}, {0xE4, 0xE5},
    {0xE7, 0xE8}, {0xEC, 0xED},
};

constexpr std::array<unsigned char, 256> MakeTable() {
  std::array<unsigned char, 256> table{};
  // Every byte first maps to itself, so those that no later step overwrites come out unchanged.
  for (int byte = 0; byte < 256; ++byte) table[byte] = static_cast<unsigned char>(byte);
  for (int byte = 'a'; byte <= 'z'; ++byte)
    table[byte] = static_cast<unsigned char>(byte - 'a' + 'A');
  for (const Mapping& mapping : kAccentedCapitals) table[mapping.from] = mapping.to;
  return table;
}

constexpr std::array<unsigned char, 256> kUpperTable = MakeTable();

}  // namespace

std::string UpperCaseForm(std::string_view text) {
  std::string upper(text.size(), '\0');
  std::transform(text.begin(), text.end(), upper.begin(), [](char c) {
    // The cast to unsigned char is needed where char is signed: byte 0x81 would otherwise be the
    // index -127.
    return static_cast<char>(kUpperTable[static_cast<unsigned char>(c)]);
  });
  return upper;
}

std::string RaiseLetters(std::string_view text) {
  std::string raised(text);
  for (char& c : raised) c = RaiseLetter(c);
  return raised;
}

}  // namespace taviko
