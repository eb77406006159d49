#pragma once

#include <optional>

#include "platform/file_ownership.h"

namespace taviko {

// The owner and write permissions of an open file; nullopt when the
// system refuses to tell.
std::optional<FileOwnership> OwnershipOfDescriptor(int fd);

}  // namespace taviko
