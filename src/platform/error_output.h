#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/diagnostics.h"

namespace taviko {

// The lines of a run on standard error, each as "taviko: LINE" and a line
// end, code page 437 bytes from 80h up written as UTF-8. `program` names
// the program in each line. When the screen is shown (`output_is_console`)
// and standard error is the terminal or console that shows it, the lines
// are dropped so that the screen is never disturbed. A write that fails
// is dropped too.
std::unique_ptr<Diagnostics> OpenErrorOutput(std::string_view program, bool output_is_console);

// The line as written: the program's name, ": ", the text with bytes from
// 80h up as UTF-8, and the line end.
std::string ErrorOutputLine(std::string_view program, std::string_view text,
                            std::string_view line_end);

}  // namespace taviko
