/*
 * Turns numbers into text of up to seven significant digits, led by a blank unless below zero, so
 * 2.5 gives " 2.5" and, as a field, " 2.5 ".
 */
#include "screen/number_text.h"

#include <cstdio>

namespace taviko {

// Placeholder until the text forms land.
std::string StringForm(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%.7G", value < 0 ? "" : " ", static_cast<double>(value));
  return buffer;
}

std::string FieldForm(float value) { return StringForm(value) + " "; }

std::string TrimLeadingBlanks(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

}  // namespace taviko
