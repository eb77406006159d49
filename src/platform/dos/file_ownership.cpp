#include "platform/file_ownership.h"

namespace taviko {

// DOS has no users and no owners:
// nothing here to weigh.
bool RunsAsRoot() { return false; }

std::optional<FileOwnership> OwnershipOfHostPath(const std::string&) { return std::nullopt; }

}  // namespace taviko
