#pragma once

#include <string>
#include <string_view>

namespace taviko {

// The string form of a finite single: a sign character (blank or "-") and at
// most 7 significant digits, " 0" for zero and negative zero, e.g. " 2.5",
// "-.5", " 1.234568E+07". The digits come from the exact decimal expansion
// rounded half up to 16 significant digits, then half up to 7. Fixed
// notation is used while the power p of the last digit has |p| <= 7 and the
// digits before the point number at most 7; exponent notation otherwise.
// Nothing fails. An infinity gives " INF" or "-INF" and a NaN " NAN"; the
// program never passes either.
std::string StringForm(float value);

// The string form followed by one blank.
std::string FieldForm(float value);

// The text without the blanks (20h only) at its start.
std::string TrimLeadingBlanks(std::string_view text);

}  // namespace taviko
