/*
 * Works out names for copied files in two independent steps. ApplyNameTemplate fills a wildcard
 * template from the source's DOS name, and NewHostName gives a finished DOS name the letter case
 * of a donor and converts it for the host. Both cut names at the last dot and treat the two parts
 * separately, so places are counted afresh in the extension.
 */
#include "command/target_names.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/dos_names.h"

namespace taviko {
namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }

// The views point into `name`, which must outlive them. "README" and "README." both give an empty
// extension.
std::pair<std::string_view, std::string_view> SplitAtLastDot(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

std::string ApplyPart(std::string_view pattern, std::string_view source) {
  std::string result;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '*') {
      // `i` serves as the place in the source too, since each pattern character before a star
      // stands for one place. "A*B" on "XYZ" gives "AYZ": the star takes "YZ" and the B after it
      // is dropped.
      if (i < source.size()) result.append(source.substr(i));
      break;
    }
    if (c == '?') {
      if (i < source.size()) result += source[i];
    } else {
      result += c;
    }
  }
  return result;
}

// Whether the donor's letter for place `i` of a part is lower case; nullopt
// when the part has no letter at or before `i`.
std::optional<bool> LowerAt(std::string_view donor_part, std::size_t i) {
  // Places past the donor's end start from its last character: for place 4 and donor "ab" the b
  // decides. `at` is one past the character looked at, so the unsigned countdown can stop at 0.
  std::size_t last = std::min(i + 1, donor_part.size());
  for (std::size_t at = last; at > 0; --at) {
    char c = donor_part[at - 1];
    if (IsLetter(c)) return IsLower(c);
  }
  return std::nullopt;
}

std::string CasePart(std::string_view part, std::string_view donor_part,
                     std::optional<bool> fallback) {
  std::string result(part);
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (!IsLetter(result[i])) continue;
    std::optional<bool> lower = LowerAt(donor_part, i);
    if (!lower) lower = fallback;
    // Letters in `part` must be upper case, as the shift would spoil lower-case ones. With no
    // letter in the donor at all they stay as they are.
    if (lower.value_or(false)) result[i] = static_cast<char>(result[i] - 'A' + 'a');
  }
  return result;
}

}  // namespace

std::string ApplyNameTemplate(std::string_view pattern, std::string_view dos_name) {
  std::string full_pattern(pattern);
  // "LOGO" becomes "LOGO.*" and keeps the source's extension, while "LOGO." already has a dot and
  // so drops it.
  if (full_pattern.find('.') == std::string::npos) full_pattern += ".*";
  auto [pattern_name, pattern_extension] = SplitAtLastDot(full_pattern);
  auto [source_name, source_extension] = SplitAtLastDot(dos_name);
  std::string name = ApplyPart(pattern_name, source_name);
  std::string extension = ApplyPart(pattern_extension, source_extension);
  return extension.empty() ? name : name + "." + extension;
}

std::string NewHostName(std::string_view dos_name, std::string_view written,
                        std::string_view source_host_name) {
  bool written_has_lower = std::any_of(written.begin(), written.end(), IsLower);
  std::string_view donor = written_has_lower ? written : source_host_name;
  // Taken over the whole donor, across the dot: for "A1.TXT" and donor "12.txt" the name part has
  // no letter, so the final t makes it "a1.txt".
  std::optional<bool> last_letter;
  for (char c : donor)
    if (IsLetter(c)) last_letter = IsLower(c);
  auto [name, extension] = SplitAtLastDot(dos_name);
  auto [donor_name, donor_extension] = SplitAtLastDot(donor);
  std::string result = CasePart(name, donor_name, last_letter);
  if (!extension.empty()) result += "." + CasePart(extension, donor_extension, last_letter);
  // Converted last, because the case is matched byte by byte and UTF-8 sequences would shift the
  // places.
  return Cp437ToHostName(result);
}

}  // namespace taviko
