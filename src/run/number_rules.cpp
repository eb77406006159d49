#include "run/number_rules.h"

#include <string>

namespace taviko {

// Placeholder until the configuration reader lands.
float ParseNumberText(std::string_view text) {
  try {
    return std::stof(std::string(text));
  } catch (...) {
    return 0.0f;
  }
}

}  // namespace taviko
