/*
 * Writes, reads back and judges the names of files kept aside, as plain functions that share no
 * state. A name is built by joining its fields with dots and taken apart from the right, because
 * the name in front may hold dots of its own while the four owner fields may not. A name that does
 * not end in a well-formed owner is read as one of the older form. JudgeOwner then weighs the
 * parsed owner against the file's change time and the judge's view of the process, and OwnerWords
 * turns the result into text.
 */
#include "platform/kept_names.h"

#include <vector>

#include "base/text.h"

namespace taviko {
namespace {

constexpr std::size_t kMaxHostLength = 63;

// Compares ranges instead of asking the C library, so the locale has no say and bytes above 127
// are refused whether char is signed or not.
bool IsAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// '_' belongs here because HostForNames puts it in place of other bytes; a dot must stay out, as
// it separates the fields.
bool IsHostByte(char c) { return IsAlphanumeric(c) || c == '-' || c == '_'; }

std::string Hex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  // The body runs once even for 0, giving "0": an empty field would be refused by Number when the
  // name is read back.
  do {
    text.insert(text.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

std::string Decimal(std::uint64_t value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return text;
}

// A number of at most 16 digits in base 10 or 16; nullopt for anything else.
std::optional<std::uint64_t> Number(std::string_view text, unsigned base) {
  // Sixteen hexadecimal digits just fill 64 bits and sixteen decimal ones stay far below that, so
  // the sum below cannot overflow.
  if (text.empty() || text.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else
      return std::nullopt;
    if (digit >= base) return std::nullopt;
    // "65" in base 16 goes 0 * 16 + 6 = 6, then 6 * 16 + 5 = 101.
    value = value * base + digit;
  }
  return value;
}

// The last `count` dot-separated fields of `text`, and what is before them
// (without its dot); false when there are fewer.
bool SplitLastFields(std::string_view text, std::size_t count, std::string_view& before,
                     std::vector<std::string_view>& fields) {
  fields.assign(count, {});
  // Cuts from the right: "a.b.node1.12.65.Q" with count 4 gives Q, 65, 12 and node1, and leaves
  // "a.b" in `before`. The results are views into `text`, whose bytes must outlive them.
  for (std::size_t i = count; i > 0; --i) {
    std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos) {
      // Without a dot left, what remains can only be the first field; if more are still wanted,
      // there are too few.
      if (i != 1) return false;
      fields[0] = text;
      before = {};
      return true;
    }
    fields[i - 1] = text.substr(dot + 1);
    text = text.substr(0, dot);
  }
  before = text;
  return true;
}

// Expects four fields in the order OwnerPart writes them. The random part is checked but not
// returned: it only has to look like one.
std::optional<NameOwner> OwnerOfFields(const std::vector<std::string_view>& fields) {
  std::string_view host = fields[0];
  std::string_view random = fields[3];
  if (host.empty() || host.size() > kMaxHostLength) return std::nullopt;
  for (char c : host)
    if (!IsHostByte(c)) return std::nullopt;
  if (random.empty()) return std::nullopt;
  for (char c : random)
    if (!IsAlphanumeric(c)) return std::nullopt;
  std::optional<std::uint64_t> pid = Number(fields[1], 10);
  std::optional<std::uint64_t> made = Number(fields[2], 16);
  if (!pid || !made) return std::nullopt;
  return NameOwner{std::string(host), *pid, static_cast<std::int64_t>(*made)};
}

std::string Minutes(std::int64_t seconds) {
  // Must come before the cast below, which would turn a negative count into a huge one. Whole
  // minutes are rounded down, so 119 seconds give "1 minute ago" and 59 give "0 minutes ago".
  if (seconds < 0) return "made later than now by this host's clock";
  std::int64_t minutes = seconds / 60;
  return minutes == 1 ? "1 minute ago"
                      : Decimal(static_cast<std::uint64_t>(minutes)) + " minutes ago";
}

}  // namespace

// Each byte becomes exactly one, so cutting first bounds the result, which OwnerOfFields then
// accepts as a host.
std::string HostForNames(std::string_view host_name) {
  std::string host;
  for (char c : host_name.substr(0, kMaxHostLength))
    host += IsAlphanumeric(c) || c == '-' ? c : '_';
  return host.empty() ? "unknown" : host;
}

// Host and random part are written unchecked: the host must come from HostForNames and the random
// part be letters and digits, or the name will not read back with its owner. A time before 1970 is
// written as 0.
std::string OwnerPart(const NameOwner& owner, std::string_view random) {
  return JoinParts({owner.host, ".", Decimal(owner.pid), ".",
                    Hex(static_cast<std::uint64_t>(owner.made < 0 ? 0 : owner.made)), ".", random});
}

std::optional<NameOwner> ParseOwnerPart(std::string_view part) {
  std::string_view before;
  std::vector<std::string_view> fields;
  if (!SplitLastFields(part, 4, before, fields) || !before.empty()) return std::nullopt;
  return OwnerOfFields(fields);
}

std::string KeptHostName(std::string_view host_name, const NameOwner& owner,
                         std::string_view random) {
  return JoinParts({kKeptPrefix, host_name, ".", OwnerPart(owner, random)});
}

bool IsKeptHostName(std::string_view host_name) {
  return host_name.size() > kKeptPrefix.size() && host_name.starts_with(kKeptPrefix);
}

std::optional<KeptName> ParseKeptName(std::string_view kept_name) {
  if (!IsKeptHostName(kept_name)) return std::nullopt;
  std::string_view rest = kept_name.substr(kKeptPrefix.size());
  std::string_view before;
  std::vector<std::string_view> fields;
  // An owner counts only with a name in front of it: "host.12.65.Q" has four good fields but
  // nothing before them, so all of it is the original name.
  if (SplitLastFields(rest, 4, before, fields) && !before.empty()) {
    if (std::optional<NameOwner> owner = OwnerOfFields(fields))
      return KeptName{std::string(before), std::move(owner)};
  }
  return KeptName{std::string(rest), std::nullopt};
}

std::string OriginalHostName(std::string_view kept_name) {
  std::optional<KeptName> parsed = ParseKeptName(kept_name);
  return parsed ? parsed->original : "";
}

OwnerState JudgeOwner(const std::optional<NameOwner>& owner, std::int64_t changed,
                      const OwnerJudge& judge) {
  // A moment's leeway: a process's start time is told in whole seconds.
  constexpr std::int64_t kLeeway = 2;
  if (owner && owner->host == judge.host) {
    // Settled before asking, so this process's own names never depend on its start time.
    if (owner->pid == judge.pid) return OwnerState::kThisProcess;
    // Without a way to ask, the default facts say that the process exists, and the name stays in
    // use.
    ProcessFacts facts = judge.ask ? judge.ask(owner->pid) : ProcessFacts{};
    if (!facts.exists) return OwnerState::kGone;
    // A process begun after the name was made (by the time in the name and
    // by the file's change time both) is another with the same number.
    if (facts.started && *facts.started > owner->made + kLeeway &&
        *facts.started > changed + kLeeway)
      return OwnerState::kGone;
    return OwnerState::kRunning;
  }
  // Both ages must exceed the bound: at exactly 900 seconds a name is still recent, at 901 it is
  // old. A time ahead of this clock gives a negative age, which never counts as old.
  bool old = judge.now - changed > kOwnerGoneAfterSeconds &&
             (!owner || judge.now - owner->made > kOwnerGoneAfterSeconds);
  return old ? OwnerState::kAwayOld : OwnerState::kAwayRecent;
}

std::string OwnerWords(const std::optional<NameOwner>& owner, OwnerState state, std::int64_t now) {
  if (!owner) return "an older taviko (no owner in its name)";
  std::string who = JoinParts({"process ", Decimal(owner->pid), " on ", owner->host});
  // The two away states leave the switch for the shared line below, which gives an age because
  // nothing is known of the process.
  switch (state) {
    case OwnerState::kThisProcess:
      return who + " (this program)";
    case OwnerState::kRunning:
      return who + ", which still runs";
    case OwnerState::kGone:
      return who + ", which no longer runs";
    case OwnerState::kAwayRecent:
    case OwnerState::kAwayOld:
      break;
  }
  return JoinParts({who, " (another host), ", Minutes(now - owner->made)});
}

}  // namespace taviko
