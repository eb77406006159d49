#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/kept_names.h"

namespace taviko {

// This process as the owner of the names it makes now: its host (as names
// carry it), its process id and the time. Never fails ("unknown" for a
// host without a name).
NameOwner ThisProcessOwner();

// Six letters or digits chosen at random (from the clock and the process
// where the system has no randomness to give yet). Never fails.
std::string RandomNamePart();

// JudgeOwner with what this host tells: its name, this process, the time
// now, and whether a process of that number runs and since when. Never
// fails; in doubt a process counts as running.
OwnerState JudgeOwnerHere(const std::optional<NameOwner>& owner, std::int64_t changed);

// The time now, seconds since 1970.
std::int64_t SecondsNow();

}  // namespace taviko
