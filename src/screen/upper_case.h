#pragma once

#include <string>
#include <string_view>

namespace taviko {

// The byte-wise upper-case form of a text: a-z to A-Z and the code page 437
// accented letters to their capitals; same length, every other byte kept.
std::string UpperCaseForm(std::string_view text);

}  // namespace taviko
