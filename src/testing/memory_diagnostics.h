#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"

namespace taviko {

// Keeps every line it is told, in order, for tests to read back.
class MemoryDiagnostics final : public Diagnostics {
 public:
  void Say(std::string_view line) override { lines_.emplace_back(line); }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace taviko
