#include "base/dos_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/cp437.h"
#include "base/upper_case.h"

namespace taviko {
namespace {

constexpr std::size_t kNameLength = 8;
constexpr std::size_t kExtensionLength = 3;

// Decodes the UTF-8 character at `i` and moves past it; nullopt (moving one
// byte) for a byte that does not begin a well-formed character.
std::optional<std::uint32_t> DecodeNext(std::string_view text, std::size_t& i) {
  auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  std::size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
  if (extra == 0 || lead > 0xF4 || i + extra > text.size()) return std::nullopt;
  std::uint32_t code = lead & (0x3F >> extra);
  for (std::size_t k = 0; k < extra; ++k) {
    auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return std::nullopt;
  i += extra;
  return code;
}

std::optional<char> CodeToCp437(std::uint32_t code) {
  if (code < 0x80) return static_cast<char>(code);
  std::optional<unsigned char> byte = Cp437HighByte(code);
  if (!byte) return std::nullopt;
  return static_cast<char>(*byte);
}

// Bytes that a DOS name may not hold beyond the forbidden ones.
bool IsUnfitNameByte(unsigned char byte) {
  return IsForbiddenNameByte(byte) || byte == ' ' || byte == '*' || byte == '?' || byte == '/' ||
         byte == '\\' || byte == 0x7F;
}

struct AliasBasis {
  std::string name;       // up to 6 characters
  std::string extension;  // up to 3 characters
};

// The name and extension from which the alias of a host name is made: the
// host name in code page 437 (with _ for what it lacks), upper case, without
// blanks and leading dots, split at its last dot, other dots removed, unfit
// characters as _.
AliasBasis BasisOf(std::string_view host_name) {
  std::string text;
  for (std::size_t i = 0; i < host_name.size();) {
    std::optional<std::uint32_t> code = DecodeNext(host_name, i);
    std::optional<char> byte = code ? CodeToCp437(*code) : std::nullopt;
    char c = byte ? FoldNameByte(*byte) : '_';
    if (c != ' ') text += c;
  }
  text.erase(0, std::min(text.find_first_not_of('.'), text.size()));
  std::size_t dot = text.rfind('.');
  std::string name = text.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : text.substr(dot + 1);
  std::erase(name, '.');
  auto unfit = [](char c) { return IsUnfitNameByte(static_cast<unsigned char>(c)); };
  std::replace_if(name.begin(), name.end(), unfit, '_');
  std::replace_if(extension.begin(), extension.end(), unfit, '_');
  name.resize(std::min<std::size_t>(name.size(), 6));
  extension.resize(std::min(extension.size(), kExtensionLength));
  return {name, extension};
}

// NAME~N.EXT, the name part cut so that the whole stays within 8; empty when
// N has too many digits.
std::string AliasName(const AliasBasis& basis, unsigned number) {
  std::string tail = "~" + std::to_string(number);
  if (tail.size() > kNameLength) return "";
  std::string alias = basis.name.substr(0, kNameLength - tail.size()) + tail;
  if (!basis.extension.empty()) alias += "." + basis.extension;
  return alias;
}

// The eleven-byte form of a pattern: * fills the rest of its part with ?.
std::string PatternKey(std::string_view pattern) {
  std::string key(kNameLength + kExtensionLength, ' ');
  std::size_t i = 0;
  auto fill_part = [&](std::size_t begin, std::size_t end) {
    std::size_t position = begin;
    for (; i < pattern.size() && pattern[i] != '.'; ++i) {
      if (position == end) continue;
      if (pattern[i] == '*') {
        std::fill(key.begin() + position, key.begin() + end, '?');
        position = end;
      } else {
        key[position++] = FoldNameByte(pattern[i]);
      }
    }
  };
  fill_part(0, kNameLength);
  if (i < pattern.size()) {
    ++i;
    fill_part(kNameLength, key.size());
  }
  return key;
}

}  // namespace

bool IsForbiddenNameByte(unsigned char byte) {
  // Asked for every character of every name a directory holds: a table.
  static constexpr std::array<bool, 256> kForbidden = [] {
    std::array<bool, 256> forbidden{};
    for (unsigned char c = 0; c < 0x20; ++c) forbidden[c] = true;
    for (char c : std::string_view("\"+,:;<=>[]|")) forbidden[static_cast<unsigned char>(c)] = true;
    return forbidden;
  }();
  return kForbidden[byte];
}

char FoldNameByte(char byte) {
  auto c = static_cast<unsigned char>(byte);
  if (c >= 'a' && c <= 'z') return RaiseLetter(byte);
  switch (c) {
    case 0x81:
      return static_cast<char>(0x9A);  // ü
    case 0x82:
      return static_cast<char>(0x90);  // é
    case 0x84:
      return static_cast<char>(0x8E);  // ä
    case 0x86:
      return static_cast<char>(0x8F);  // å
    case 0x87:
      return static_cast<char>(0x80);  // ç
    case 0x91:
      return static_cast<char>(0x92);  // æ
    case 0x94:
      return static_cast<char>(0x99);  // ö
    case 0xA4:
      return static_cast<char>(0xA5);  // ñ
    default:
      return byte;
  }
}

std::string FoldName(std::string_view name) {
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldNameByte);
  return folded;
}

std::optional<std::string> HostNameToCp437(std::string_view host_name) {
  std::string bytes;
  for (std::size_t i = 0; i < host_name.size();) {
    std::optional<std::uint32_t> code = DecodeNext(host_name, i);
    std::optional<char> byte = code ? CodeToCp437(*code) : std::nullopt;
    if (!byte) return std::nullopt;
    bytes += *byte;
  }
  return bytes;
}

std::string Cp437ToHostName(std::string_view cp437) {
  std::string host;
  for (char c : cp437) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
      host += c;
    else
      AppendGlyphUtf8(host, byte);
  }
  return host;
}

std::optional<std::string> PlainDosName(std::string_view host_name) {
  std::optional<std::string> bytes = HostNameToCp437(host_name);
  if (!bytes || bytes->empty()) return std::nullopt;
  std::size_t dot = bytes->find('.');
  std::size_t name_length = dot == std::string::npos ? bytes->size() : dot;
  if (name_length == 0 || name_length > kNameLength) return std::nullopt;
  if (dot != std::string::npos) {
    std::size_t extension_length = bytes->size() - dot - 1;
    if (extension_length == 0 || extension_length > kExtensionLength) return std::nullopt;
    if (bytes->find('.', dot + 1) != std::string::npos) return std::nullopt;
  }
  if (std::any_of(bytes->begin(), bytes->end(), [](char c) {
        return c != '.' && IsUnfitNameByte(static_cast<unsigned char>(c));
      }))
    return std::nullopt;
  return FoldName(*bytes);
}

std::vector<std::string> AssignDosNames(const std::vector<std::string>& host_names) {
  std::vector<std::string> forms(host_names.size());
  std::unordered_set<std::string> taken;
  std::vector<std::size_t> need_alias;
  for (std::size_t i = 0; i < host_names.size(); ++i) {
    std::optional<std::string> plain = PlainDosName(host_names[i]);
    if (plain && taken.insert(*plain).second) {
      forms[i] = std::move(*plain);
    } else {
      need_alias.push_back(i);
    }
  }
  std::unordered_map<std::string, unsigned> next_number;
  for (std::size_t i : need_alias) {
    AliasBasis basis = BasisOf(host_names[i]);
    unsigned& number = next_number.try_emplace(basis.name + "." + basis.extension, 1).first->second;
    for (;; ++number) {
      std::string alias = AliasName(basis, number);
      if (alias.empty()) break;
      if (taken.insert(alias).second) {
        forms[i] = std::move(alias);
        ++number;
        break;
      }
    }
  }
  return forms;
}

std::string AliasWithNumber(std::string_view host_name, unsigned number) {
  return AliasName(BasisOf(host_name), number);
}

bool MayBeAliasOf(std::string_view form, std::string_view host_name) {
  // The number follows the last ~ of the name part (the basis may hold one).
  std::size_t end = std::min(form.find('.'), form.size());
  std::size_t tilde = form.substr(0, end).rfind('~');
  if (tilde == std::string_view::npos) return false;
  std::string_view digits = form.substr(tilde + 1, end - tilde - 1);
  if (digits.empty() || digits.size() > 7 || digits.front() == '0') return false;
  unsigned number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return AliasName(BasisOf(host_name), number) == form;
}

namespace {

// A number of seven digits would let an alias lose its whole name part
// (~1000000); below that, every alias keeps at least the first character
// of its basis, and every plain form with a ~ begins as its basis does.
std::string AliasGroup(std::string_view name, std::string_view extension) {
  std::string group(1, name.empty() ? '~' : name.front());
  group += '.';
  group += extension;
  return group;
}

}  // namespace

std::string AliasGroupOfName(std::string_view host_name) {
  // ASCII without blanks, the common case, is its own code page 437 text:
  // the group is read off the bytes as BasisOf would make it.
  bool plain_ascii = std::all_of(host_name.begin(), host_name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80 && c != ' ';
  });
  if (plain_ascii) {
    auto fit = [](char c) {
      char folded = FoldNameByte(c);
      return IsUnfitNameByte(static_cast<unsigned char>(folded)) ? '_' : folded;
    };
    std::string_view text =
        host_name.substr(std::min(host_name.find_first_not_of('.'), host_name.size()));
    std::size_t dot = text.rfind('.');
    std::string group(1, text.empty() ? '~' : fit(text.front()));
    group += '.';
    if (dot != std::string_view::npos)
      for (char c : text.substr(dot + 1, kExtensionLength)) group += fit(c);
    return group;
  }
  AliasBasis basis = BasisOf(host_name);
  return AliasGroup(basis.name, basis.extension);
}

bool InAliasGroup(std::string_view host_name, std::string_view group) {
  // Blanks and leading dots are no part of the alias basis; its first
  // character and whether it has an extension show in the bytes.
  std::size_t start = host_name.find_first_not_of(". ");
  if (start != std::string_view::npos && group.size() >= 2) {
    auto first = static_cast<unsigned char>(host_name[start]);
    char folded = FoldNameByte(static_cast<char>(first));
    if (first < 0x80 &&
        (IsUnfitNameByte(static_cast<unsigned char>(folded)) ? '_' : folded) != group.front())
      return false;
    std::size_t dot = host_name.rfind('.');
    bool extension = dot != std::string_view::npos && dot > start &&
                     host_name.find_first_not_of(' ', dot + 1) != std::string_view::npos;
    if (extension != (group.size() > 2)) return false;
  }
  return AliasGroupOfName(host_name) == group;
}

std::string AliasGroupOfForm(std::string_view form) {
  std::size_t dot = form.find('.');
  std::string_view name = form.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : form.substr(dot + 1);
  return AliasGroup(name, extension);
}

std::string DirectoryKey(std::string_view name) {
  std::string key(kNameLength + kExtensionLength, ' ');
  std::size_t dot = name.find('.');
  std::string_view stem = name.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  extension = extension.substr(0, extension.find('.'));
  for (std::size_t i = 0; i < stem.size() && i < kNameLength; ++i) key[i] = FoldNameByte(stem[i]);
  for (std::size_t i = 0; i < extension.size() && i < kExtensionLength; ++i)
    key[kNameLength + i] = FoldNameByte(extension[i]);
  return key;
}

std::optional<std::string> FormOfName(std::string_view name) {
  std::string key = DirectoryKey(name);
  std::string stem = key.substr(0, kNameLength);
  std::string extension = key.substr(kNameLength);
  stem.erase(stem.find_last_not_of(' ') + 1);
  extension.erase(extension.find_last_not_of(' ') + 1);
  std::string form = extension.empty() ? stem : stem + "." + extension;
  if (PlainDosName(Cp437ToHostName(form)) != form) return std::nullopt;
  return form;
}

namespace {

// The small form of each capital (the last byte that folds to it), 0 for a
// byte that has none; made once.
char SmallFormOf(char capital) {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> smalls{};
    for (int b = 0; b < 256; ++b) {
      char small = static_cast<char>(b);
      char folded = FoldNameByte(small);
      if (folded != small) smalls[static_cast<unsigned char>(folded)] = small;
    }
    return smalls;
  }();
  return table[static_cast<unsigned char>(capital)];
}

}  // namespace

PlainFormSpellings::PlainFormSpellings(std::string_view form) {
  for (char c : form) {
    Place place{Cp437ToHostName(std::string_view(&c, 1)), ""};
    if (char small = SmallFormOf(c); small != 0) place.small = Cp437ToHostName({&small, 1});
    // A capital's host bytes are as long as its small form's and sort
    // before them, so counting the bits counts in bytewise order.
    if (!place.small.empty()) letters_.push_back({capitals_.size(), place.small});
    capitals_ += place.capital;
    places_.push_back(std::move(place));
  }
}

std::string PlainFormSpellings::operator[](std::size_t index) const {
  std::string name = capitals_;
  std::size_t bit = letters_.size();
  for (const Letter& letter : letters_) {
    if ((index >> --bit) & 1) name.replace(letter.offset, letter.small.size(), letter.small);
  }
  return name;
}

std::optional<std::size_t> PlainFormSpellings::IndexOf(std::string_view host_name) const {
  std::size_t index = 0;
  for (const Place& place : places_) {
    bool small = !place.small.empty() && host_name.starts_with(place.small);
    if (!small && !host_name.starts_with(place.capital)) return std::nullopt;
    if (!place.small.empty()) index = index * 2 + (small ? 1 : 0);
    host_name.remove_prefix(small ? place.small.size() : place.capital.size());
  }
  if (!host_name.empty()) return std::nullopt;
  return index;
}

bool PatternMayMatchAlias(std::string_view pattern) {
  // An alias holds its ~ within the first seven name characters.
  std::string key = PatternKey(pattern);
  return key.substr(0, kNameLength - 1).find_first_of("?~") != std::string::npos;
}

bool MatchesDosPattern(std::string_view pattern, std::string_view dos_name) {
  std::string pattern_key = PatternKey(pattern);
  std::string name_key = DirectoryKey(dos_name);
  for (std::size_t i = 0; i < pattern_key.size(); ++i)
    if (pattern_key[i] != '?' && pattern_key[i] != name_key[i]) return false;
  return true;
}

std::pair<std::string, std::string> SplitDosPath(std::string_view path) {
  std::size_t separator = path.find_last_of("\\/");
  if (separator == std::string_view::npos)
    separator = path.size() >= 2 && path[1] == ':' ? 1 : std::string_view::npos;
  if (separator == std::string_view::npos) return {"", std::string(path)};
  return {std::string(path.substr(0, separator + 1)), std::string(path.substr(separator + 1))};
}

std::vector<std::string> DosPathComponents(std::string_view path) {
  std::vector<std::string> components;
  std::string current;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) components.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) components.push_back(current);
  return components;
}

bool HasWildcard(std::string_view component) {
  return component.find_first_of("*?") != std::string_view::npos;
}

std::vector<std::pair<char, std::string>> ParseDriveSetting(std::string_view setting) {
  std::vector<std::pair<char, std::string>> drives;
  while (!setting.empty()) {
    std::size_t end = setting.find(';');
    std::string_view entry = setting.substr(0, end);
    setting = end == std::string_view::npos ? std::string_view() : setting.substr(end + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry.size() < 3 || entry[1] != '=') continue;
    char letter = FoldNameByte(entry[0]);
    if (letter < 'A' || letter > 'Z') continue;
    std::erase_if(drives, [&](const auto& drive) { return drive.first == letter; });
    drives.emplace_back(letter, std::string(entry.substr(2)));
  }
  return drives;
}

}  // namespace taviko
