/*
 * Writes aliases as one string and reads them back. Names are escaped on the way out, so a raw tab
 * or line feed in the text is a separator. Decoding must therefore split first and undo the
 * escapes afterwards. An entry that fails a check is dropped by itself, and the others are kept.
 * Whether an alias still matches the disk is not looked at here.
 */
#include "platform/posix/alias_hand_over.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

namespace taviko {
namespace {

// The % is escaped too, or a name that contains the characters "%09" would come back with a tab.
void AppendField(std::string& text, std::string_view field) {
  for (char c : field) {
    if (c == '%') {
      text += "%25";
    } else if (c == '\t') {
      text += "%09";
    } else if (c == '\n') {
      text += "%0A";
    } else {
      text += c;
    }
  }
}

// Accepts just the three codes that AppendField writes, so "100%25" gives "100%" while "%0a" or a
// cut-off code gives nullopt.
std::optional<std::string> DecodeField(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      text += field[i];
      continue;
    }
    // With % as the last character, i + 1 equals the size, which substr allows; the empty code is
    // then refused.
    std::string_view code = field.substr(i + 1, 2);
    if (code == "25") {
      text += '%';
    } else if (code == "09") {
      text += '\t';
    } else if (code == "0A") {
      text += '\n';
    } else {
      return std::nullopt;
    }
    i += 2;
  }
  return text;
}

std::optional<unsigned long long> DecodeNumber(std::string_view field) {
  unsigned long long value = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // Refuses an overflow, a sign such as in "-5", and digits followed by anything else.
  if (error != std::errc() || end != field.data() + field.size() || field.empty())
    return std::nullopt;
  return value;
}

// Gives one part more than there are separators, so empty text yields one empty part. The parts
// point into the caller's text.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::string EncodeHandedAliases(const std::vector<HandedAlias>& aliases) {
  std::string text;
  for (const HandedAlias& alias : aliases) {
    if (!text.empty()) text += '\n';
    AppendField(text, alias.directory);
    text += '\t';
    AppendField(text, alias.form);
    text += '\t';
    AppendField(text, alias.host_name);
    // This order must match the order in which DecodeHandedAliases reads fields 3 to 7.
    for (unsigned long long number : {alias.device, alias.inode, alias.directory_device,
                                      alias.directory_inode, alias.directory_changed})
      text += '\t' + std::to_string(number);
  }
  return text;
}

std::vector<HandedAlias> DecodeHandedAliases(std::string_view text) {
  std::vector<HandedAlias> aliases;
  for (std::string_view entry : Split(text, '\n')) {
    std::vector<std::string_view> fields = Split(entry, '\t');
    // Three names and five numbers; this also drops the single empty entry that empty text splits
    // into.
    if (fields.size() != 8) continue;
    std::optional<std::string> directory = DecodeField(fields[0]);
    std::optional<std::string> form = DecodeField(fields[1]);
    std::optional<std::string> host_name = DecodeField(fields[2]);
    std::optional<unsigned long long> numbers[5];
    for (std::size_t i = 0; i < 5; ++i) numbers[i] = DecodeNumber(fields[3 + i]);
    bool numbered = std::all_of(std::begin(numbers), std::end(numbers),
                                [](const auto& number) { return number.has_value(); });
    // The host name must be one entry of the directory itself, so names that would lead elsewhere
    // are refused.
    if (!directory || !form || !host_name || !numbered || directory->empty() ||
        host_name->empty() || *host_name == "." || *host_name == ".." ||
        host_name->find('/') != std::string::npos)
      continue;
    aliases.push_back({*directory, *form, *host_name, *numbers[0], *numbers[1], *numbers[2],
                       *numbers[3], *numbers[4]});
  }
  return aliases;
}

}  // namespace taviko
