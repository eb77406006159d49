#pragma once

#include <string>

namespace taviko {

// The Unicode code point of the glyph that code page 437 shows for `byte`,
// including the pictures of 01h-1Fh and 7Fh. Byte 00h shows as a blank.
char32_t Cp437Glyph(unsigned char byte);

// Appends the glyph of `byte` to `out` as UTF-8.
void AppendGlyphUtf8(std::string& out, unsigned char byte);

}  // namespace taviko
