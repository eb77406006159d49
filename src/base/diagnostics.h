#pragma once

#include <string_view>

namespace taviko {

// Where a run says, one line each, what it had to give up on: a deletion
// refused, a copy that did not happen. The screen and the byte stream never
// show these lines; the host writes them to standard error when that is
// not the terminal of the screen. Saying a line cannot fail.
class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // One line of plain text, without the program's name and the line end.
  virtual void Say(std::string_view line) = 0;
};

// Keeps nothing: for a run whose lines have nowhere to go.
class SilentDiagnostics final : public Diagnostics {
 public:
  void Say(std::string_view) override {}
};

// The sink of callers that have nowhere to send lines.
inline Diagnostics& NoDiagnostics() {
  static SilentDiagnostics none;
  return none;
}

}  // namespace taviko
