#pragma once

#include <optional>
#include <string>

namespace taviko {

// "WELCOME.HTML is seen as WELCOME.HTM, SCREENSXY as SCREENSX.Y", when the
// name rules change a component of the name as written other than by
// raising its letters. The written components are matched from the end
// with those of the full path (none when the name climbs with "..").
std::optional<std::string> NameChange(const std::string& written, const std::string& full_path);

}  // namespace taviko
