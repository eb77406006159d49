#pragma once

#include <optional>
#include <string>

namespace taviko {

// The Unicode code point of the glyph that code page 437 shows for `byte`,
// including the pictures of 01h-1Fh and 7Fh. Byte 00h shows as a blank.
char32_t Cp437Glyph(unsigned char byte);

// Appends the glyph of `byte` to `out` as UTF-8.
void AppendGlyphUtf8(std::string& out, unsigned char byte);

// Appends a code point below 10000h to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// The byte from 80h up whose glyph is `code`; nullopt when code page 437
// has no such byte.
std::optional<unsigned char> Cp437HighByte(char32_t code);

}  // namespace taviko
