#pragma once

#include <string_view>

namespace taviko {

// The value of a collected number field text by the number rules: based
// numbers (&H, &O, &), decimals with D/E exponents, type marks. Raises
// kOverflow for a value out of range or a based number over 32 bits, and for
// a type mark whose requirement is not met.
float ParseNumberText(std::string_view text);

}  // namespace taviko
