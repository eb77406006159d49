#pragma once

#include <string>
#include <utility>

#include "base/cp437.h"

namespace taviko {

// The text of a report: lines of code page 437 bytes, kept as UTF-8.
class ReportText {
 public:
  void Line(const std::string& line) {
    // Names are code page 437 bytes; the report is UTF-8 text.
    for (char c : line) {
      auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        text_ += c;
      } else {
        AppendGlyphUtf8(text_, byte);
      }
    }
    text_ += '\n';
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace taviko
