#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The rules by which DOS names are formed, compared and matched, and by which
// host names are seen as DOS names. Pure: no system calls.
namespace taviko {

// Bytes no DOS name may hold: every byte below 20h and "+,:;<=>[]|.
bool IsForbiddenNameByte(unsigned char byte);

// The case folding the DOS view uses to compare names: a-z to A-Z and the
// code page 437 small letters that have a capital in the code page.
char FoldNameByte(char byte);
std::string FoldName(std::string_view name);

// The code page 437 bytes of a UTF-8 host name; nullopt when the name is not
// valid UTF-8 or holds a character that code page 437 lacks. Control
// characters map to their own bytes.
std::optional<std::string> HostNameToCp437(std::string_view host_name);
// The UTF-8 form of code page 437 bytes (bytes below 80h kept as they are).
std::string Cp437ToHostName(std::string_view cp437);

// The 8.3 form in which a host name is seen as itself: the name in upper
// case when it is a valid 8.3 name (1 to 8 name characters, at most one dot
// followed by 1 to 3 extension characters, no blank, wildcard or forbidden
// character, only characters of code page 437); nullopt otherwise.
std::optional<std::string> PlainDosName(std::string_view host_name);

// The 8.3 forms of the entries of one directory, index for index. `host_names`
// must be in the listing order (sorted, for forms that are the same on every
// run). An entry keeps its plain form unless an earlier entry already has the
// same form; every other entry gets an alias NAME~N.EXT, N counted from 1 for
// each NAME and EXT in listing order, past every form already taken. An entry
// for which no alias is left gets an empty form: it is not seen.
std::vector<std::string> AssignDosNames(const std::vector<std::string>& host_names);

// The alias NAME~N.EXT that AssignDosNames makes of `host_name` when N,
// `number` (from 1), is its number; empty when no alias has room for it.
// Whether the name gets an alias at all is not asked.
std::string AliasWithNumber(std::string_view host_name, unsigned number);

// Whether `form` is the alias NAME~N.EXT that AssignDosNames makes of
// `host_name` when N is its number: a check that a claimed alias at least
// fits the name (it does not tell whether the name has that number). False
// for a form without a ~ and a number.
bool MayBeAliasOf(std::string_view form, std::string_view host_name);

// Which host names of a directory can decide one another's 8.3 forms: the
// names of one alias group ("S.TXT": the first character of the alias
// basis, `~` when it has none or begins with one, and its extension), in
// a directory of fewer than kAliasGroupsApart entries. There the forms that
// AssignDosNames gives the names of one group, sorted, are the forms it gives
// them among all the names of the directory, so an alias is decided by the
// names of its group alone.
std::string AliasGroupOfName(std::string_view host_name);
// Whether AliasGroupOfName(host_name) is `group`, told from a glance at the
// bytes for most names that are not: for a pass over a large directory.
bool InAliasGroup(std::string_view host_name, std::string_view group);
// The group of the names that decide which entry has the 8.3 form `form`.
std::string AliasGroupOfForm(std::string_view form);
inline constexpr std::size_t kAliasGroupsApart = 999'999;

// The eleven-byte directory form of a name (name part padded to 8, extension
// to 3, folded to upper case), as DOS compares names: "FOO." and "foo" are
// both "FOO        ". Longer parts are cut; characters after a second dot
// are dropped.
std::string DirectoryKey(std::string_view name);

// The one 8.3 form that a name reaches when names are compared by their
// directory form (DirectoryKey): "welcome.ansi" and "WELCOME.ANS " both give
// "WELCOME.ANS", "foo." gives "FOO". nullopt when no 8.3 name, plain or
// alias, has that directory form (a blank inside, a wildcard, an empty name
// part, ...).
std::optional<std::string> FormOfName(std::string_view name);

// The host names whose plain form (PlainDosName) is `form`, a valid 8.3
// form in upper case: its letter-case spellings in host bytes, numbered in
// bytewise order. Spelling 0 is the form itself (all capitals); each letter
// is one bit, the first letter the highest, set for its small form. The
// first spelling that exists in a directory is the one that keeps the plain
// form there.
class PlainFormSpellings {
 public:
  explicit PlainFormSpellings(std::string_view form);
  // 2 to the number of letters that have a small form.
  std::size_t size() const { return std::size_t{1} << letters_.size(); }
  std::string operator[](std::size_t index) const;
  // The number of a host name among the spellings; nullopt when it is none.
  std::optional<std::size_t> IndexOf(std::string_view host_name) const;

 private:
  struct Place {
    std::string capital;  // host bytes
    std::string small;    // empty when the byte has no small form
  };
  struct Letter {
    std::size_t offset;  // in the capital spelling
    std::string small;   // host bytes, as long as the capital's
  };
  std::vector<Place> places_;
  std::string capitals_;         // spelling 0
  std::vector<Letter> letters_;  // the first letter first
};

// Whether some alias NAME~N.EXT could match a search pattern: false when
// the pattern fixes the first seven name characters to anything but `~`,
// as "WELCOME.*" does.
bool PatternMayMatchAlias(std::string_view pattern);

// Whether a DOS name matches a search pattern as the DOS directory search
// matches: name part and extension separately, `*` fills the rest of its
// part with `?`, `?` matches one character or the end of its part, and
// without regard to case. A pattern without wildcards matches the name it
// names ("FOO." matches "FOO").
bool MatchesDosPattern(std::string_view pattern, std::string_view dos_name);

// The directory part of a DOS path (up to and including its last separator,
// or the drive: "C:\ART\", "C:") and its last component ("LOGO.GIF").
std::pair<std::string, std::string> SplitDosPath(std::string_view path);

// The components of a DOS path between its separators (backslashes or
// slashes), empty ones left out: "C:\\ART\\LOGO" gives "C:", "ART", "LOGO".
std::vector<std::string> DosPathComponents(std::string_view path);

// Whether a component holds * or ?.
bool HasWildcard(std::string_view component);

// The drive letters and host directories of a drive setting
// "C=/srv/bbs;D=/mnt/art": letters in upper case, in the order written, a
// later entry for a letter replacing the earlier one. Entries that are not a
// letter, "=" and a non-empty directory are skipped.
std::vector<std::pair<char, std::string>> ParseDriveSetting(std::string_view setting);

}  // namespace taviko
