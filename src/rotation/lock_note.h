#pragma once

#include <string>

#include "base/run_config.h"
#include "platform/file_system.h"
#include "platform/lock_reach.h"

namespace taviko {

// The line that tells that the live files of the slots in use lie where a
// lock does not reach the other machines sharing the directory ("C:\BBS\ is
// on sshfs, whose locks do not reach other machines: ..."). One line for
// the first such directory, the empty text when there is none, when
// `probe` is empty, or when no directory can be found. Nothing fails but
// memory.
std::string LocalLocksNote(const RunConfig& config, FileSystem& file_system,
                           const LockReachProbe& probe);

}  // namespace taviko
