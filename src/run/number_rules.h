#pragma once

#include <cstddef>
#include <string_view>

namespace taviko {

// How many characters of a number text are looked at, counted from its first
// character after leading blanks, tabs and line feeds (for a based number,
// from behind its "&", "&H" or "&O" prefix). The rest is ignored.
inline constexpr std::size_t kMaxNumberExamined = 255;

// At most this many significant digits of a decimal number are used; later
// digits only scale the value, as if they were zeros.
inline constexpr std::size_t kMaxSignificantDigits = 19;

// The value of a collected number field text.
//
// Based numbers start with "&": "&H" hexadecimal, "&O" or "&" followed by
// anything else octal, then an optional sign and the digits valid for the
// base. Below 65536 the digits are a 16-bit two's-complement number, above
// a 32-bit one (&HFFFF is -1, &H10000 is 65536, &HFFFFFFFF is -1).
//
// Every other text is decimal: sign, digits with at most one point, then an
// optional D or E exponent; blanks, tabs, line feeds and carriage returns
// inside are ignored. The value is rounded to double and then to single
// precision (nearest, ties to even). A number with no digit other than 0
// before its exponent is +0.
//
// The character that ends the number may be a type mark: "!" and "#" change
// nothing; "%" and "&" ask for a whole number without point or exponent in
// the 16-bit or 32-bit signed range (for a based number, its unsigned digit
// value must lie in 0..32767 or 0..2147483647); "@" asks for at most four
// digits after the point, no exponent and the range of the currency type
// (it is accepted after a based number and changes nothing there). Any other
// character ends the number and it and the rest are ignored.
//
// Raises kOverflow for a based number over 32 bits, a value too large for
// single precision, and a value outside the range of its type mark;
// kIllegalFunctionCall for a based number with "-" and a value other than 0,
// and for a point, exponent or too many decimals that its type mark forbids.
float ParseNumberText(std::string_view text);

}  // namespace taviko
