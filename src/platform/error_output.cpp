/*
 * Puts one error line together in memory, with bytes below 80h passed through unchanged.
 */
#include "platform/error_output.h"

#include <string>

#include "base/cp437.h"

namespace taviko {

std::string ErrorOutputLine(std::string_view program, std::string_view text,
                            std::string_view line_end) {
  std::string line(program);
  line += ": ";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      line += c;
    } else {
      // The line can outgrow the text: byte 90h becomes C3h 89h.
      AppendGlyphUtf8(line, byte);
    }
  }
  line += line_end;
  return line;
}

}  // namespace taviko
