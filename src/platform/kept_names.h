#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace taviko {

// Who made a kept or temporary name: the host it ran on, its process, and
// when (by its own clock). Two runs, on one machine or on two, never share
// a name, and a left-over one is judged by its owner alone.
struct NameOwner {
  std::string host;  // as names carry it (HostForNames)
  std::uint64_t pid = 0;
  std::int64_t made = 0;  // seconds since 1970, UTC
  bool operator==(const NameOwner&) const = default;
};

// A left-over name whose owner is on another host (or unknown: a name of an
// older form) counts as given up once it is older than this, by the time in
// its name and by its status change time both.
inline constexpr std::int64_t kOwnerGoneAfterSeconds = 15 * 60;

// A file that a deletion keeps aside (KeptFile) is named ".taviko-kept-",
// the name it came from, then its owner: ".taviko-kept-welcome.ans.node1.
// 4242.65a1f0c3.Xy3k9Q" (host, process id, the time in hexadecimal, a random
// part). It is hidden (a dot name, and on Windows the hidden attribute), and
// the name it came from can be read back from it by a later program.
inline constexpr std::string_view kKeptPrefix = ".taviko-kept-";

// A host name as kept and temporary names carry it: letters, digits and
// '-' kept, every other byte (the dots of a domain among them) made '_', at
// most 63 bytes; "unknown" for an empty one.
std::string HostForNames(std::string_view host_name);

// "<host>.<pid>.<made, hexadecimal>.<random>": the owner part of a name.
std::string OwnerPart(const NameOwner& owner, std::string_view random);

// The owner in an owner part (the whole text); nullopt when it is none.
std::optional<NameOwner> ParseOwnerPart(std::string_view part);

// The hidden name that `host_name` is kept under by `owner`.
std::string KeptHostName(std::string_view host_name, const NameOwner& owner,
                         std::string_view random);

// Whether a host name is that of a kept file, of this form or of the older
// one without an owner. Such files are no part of the DOS view.
bool IsKeptHostName(std::string_view host_name);

// A kept name read back: the host name it came from, and its owner
// (nullopt for a name of the older form, ".taviko-kept-" and the name).
struct KeptName {
  std::string original;
  std::optional<NameOwner> owner;
};
// nullopt when it is no kept file's name.
std::optional<KeptName> ParseKeptName(std::string_view kept_name);

// The host name a kept file came from; "" when it is no kept file's name.
std::string OriginalHostName(std::string_view kept_name);

// What a left-over name's owner is, as far as this process can tell.
enum class OwnerState {
  kThisProcess,  // this very process made it
  kRunning,      // this host, and the process still runs
  kGone,         // this host, and no such process runs (or one begun after the name was made)
  kAwayRecent,   // another host, or no owner in the name: not yet older than the bound
  kAwayOld,      // another host, or no owner in the name: older than the bound
};

// Only these may be settled or removed by another program.
inline bool IsOwnerGone(OwnerState state) {
  return state == OwnerState::kGone || state == OwnerState::kAwayOld;
}

// What this host tells of a process.
struct ProcessFacts {
  bool exists = true;                   // in doubt, it exists
  std::optional<std::int64_t> started;  // seconds since 1970, when known
};

// What this process knows of itself and its host.
struct OwnerJudge {
  std::string host;  // as names carry it
  std::uint64_t pid = 0;
  std::int64_t now = 0;
  std::function<ProcessFacts(std::uint64_t pid)> ask;
};

// The rule for a left-over name: `owner` from its name, `changed` its
// status change time (seconds since 1970). On this host a process that is
// gone, or that began more than a moment after the name was made by both
// times (its number used again), is gone; on another host (or with no
// owner) only age counts, by both times.
OwnerState JudgeOwner(const std::optional<NameOwner>& owner, std::int64_t changed,
                      const OwnerJudge& judge);

// The owner and its state in words, for taviko-check: "process 4242 on
// node1, which no longer runs", "process 17 on node2 (another host), 3
// minutes ago", "an older taviko (no owner in the name), 20 minutes ago".
std::string OwnerWords(const std::optional<NameOwner>& owner, OwnerState state, std::int64_t now);

}  // namespace taviko
