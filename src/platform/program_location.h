#pragma once

#include <optional>
#include <string>

namespace taviko {

// The host directory that holds the running program's executable, as the
// system records it for the process (never searched for along PATH), as a
// host path (UTF-8 on Windows) without a trailing separator. nullopt when
// the system cannot tell.
std::optional<std::string> ProgramDirectory();

}  // namespace taviko
