#include "platform/lock_reach.h"

namespace taviko {

// Locks and share modes on a network drive are kept by its server, which
// every machine that shares the drive asks.
std::optional<std::string> LocksStayLocal(const std::string&) { return std::nullopt; }

}  // namespace taviko
