#include "platform/file_ownership.h"

namespace taviko {

// Windows grants access by access lists, not by an owner and mode bits:
// nothing here to weigh.
bool RunsAsRoot() { return false; }

std::optional<FileOwnership> OwnershipOfHostPath(const std::string&) { return std::nullopt; }

}  // namespace taviko
