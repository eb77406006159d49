// The DOS name rules: 8.3 forms, aliases and wildcard matching, with the
// invariants the DOS view relies on. The input is a list of host names, one
// a line; the first line is also tried as a search pattern.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/dos_names.h"

namespace {

using namespace taviko;

void Check(bool holds) {
  if (!holds) std::abort();
}

// A valid 8.3 name: 1 to 8 name bytes, at most one dot and then 1 to 3
// extension bytes, none of them blank, wildcard, separator or forbidden,
// nothing that folding would change.
bool IsValidShortName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view stem = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (stem.empty() || stem.size() > 8) return false;
  if (dot != std::string_view::npos && (extension.empty() || extension.size() > 3)) return false;
  for (std::string_view part : {stem, extension}) {
    for (char c : part) {
      auto byte = static_cast<unsigned char>(c);
      if (IsForbiddenNameByte(byte) || c == ' ' || c == '*' || c == '?' || c == '/' || c == '\\' ||
          c == '.' || byte == 0x7F)
        return false;
      if (FoldNameByte(c) != c) return false;
    }
  }
  return true;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size() && lines.size() < 64) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void CheckPlainName(const std::string& host_name) {
  std::optional<std::string> plain = PlainDosName(host_name);
  if (!plain) return;
  Check(IsValidShortName(*plain));
  Check(FoldName(*plain) == *plain);
  Check(MatchesDosPattern(*plain, *plain));
  Check(MatchesDosPattern("*.*", *plain));
  Check(DirectoryKey(*plain).size() == 11);
  // The form, as a host name, is seen as itself.
  Check(PlainDosName(Cp437ToHostName(*plain)) == plain);
}

void CheckDirectory(std::vector<std::string> host_names) {
  // A listing: sorted, each host name once, no empty name.
  std::erase(host_names, std::string());
  std::sort(host_names.begin(), host_names.end());
  host_names.erase(std::unique(host_names.begin(), host_names.end()), host_names.end());
  std::vector<std::string> forms = AssignDosNames(host_names);
  Check(forms.size() == host_names.size());
  std::set<std::string> keys;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const std::string& form = forms[i];
    if (form.empty()) continue;
    Check(IsValidShortName(form));
    // Unique as DOS compares names.
    Check(keys.insert(DirectoryKey(form)).second);
    Check(MatchesDosPattern(form, form));
    Check(MatchesDosPattern(FoldName(form), form));
    // The first entry with a plain form keeps it.
    if (i == 0 && PlainDosName(host_names[i])) Check(form == *PlainDosName(host_names[i]));
    // An alias fits the name it was given.
    if (form != PlainDosName(host_names[i])) Check(MayBeAliasOf(form, host_names[i]));
  }
  // The quick test of a group agrees with the group of each name.
  for (const std::string& name : host_names) {
    std::string group = AliasGroupOfName(name);
    Check(InAliasGroup(name, group));
    for (const std::string& other : host_names)
      Check(InAliasGroup(other, group) == (AliasGroupOfName(other) == group));
  }
}

void CheckPattern(const std::string& pattern, const std::vector<std::string>& names) {
  if (pattern.size() > 64) return;
  for (const std::string& name : names) {
    std::optional<std::string> plain = PlainDosName(name);
    if (!plain) continue;
    bool matches = MatchesDosPattern(pattern, *plain);
    // Matching ignores letter case, of the pattern and of the name.
    Check(MatchesDosPattern(FoldName(pattern), *plain) == matches);
    // A pattern that matches a name matches it through its directory form.
    if (!HasWildcard(pattern) && matches) Check(DirectoryKey(pattern) == DirectoryKey(*plain));
  }
}

void CheckTexts(const std::string& text) {
  // Code page 437 bytes survive the trip to a host name and back.
  std::optional<std::string> back = HostNameToCp437(Cp437ToHostName(text));
  Check(back && *back == text);
  auto [directory, last] = SplitDosPath(text);
  Check(directory + last == text);
  for (const auto& [letter, host_directory] : ParseDriveSetting(text)) {
    Check(letter >= 'A' && letter <= 'Z');
    Check(!host_directory.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = Lines(text);
  for (const std::string& line : lines) CheckPlainName(line);
  CheckDirectory(lines);
  CheckPattern(lines.front(), lines);
  CheckTexts(std::string(text.substr(0, 256)));
  return 0;
}
