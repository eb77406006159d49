#include "screen/upper_case.h"

namespace taviko {

// Placeholder until the text forms land.
std::string UpperCaseForm(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

}  // namespace taviko
