#pragma once

#include <string_view>

namespace taviko {

// The configuration report: the two lines that a run shows in place of its
// rotation when it cannot read its configuration, the configuration's name
// as chosen between the two parts of the first:
//   Error accessing Specified file 'NAME' Please check
//    to see that it exists and contains the first Nine lines!
inline constexpr std::string_view kConfigReportBeforeName = "Error accessing Specified file '";
inline constexpr std::string_view kConfigReportAfterName = "' Please check";
inline constexpr std::string_view kConfigReportSecondLine =
    " to see that it exists and contains the first Nine lines!";

}  // namespace taviko
