#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/directory_trust.h"
#include "platform/posix/support.h"

namespace taviko {

// The name of an account or a group as the host knows it; "user 1001",
// "group 1001" when it knows none.
std::string AccountName(uid_t user);
std::string GroupName(gid_t group);

// Weighs the directory `host_path` (absolute) and every directory above it
// by the directory rule for a run of user `runner`, walking down from "/"
// one descriptor at a time (O_DIRECTORY | O_NOFOLLOW), so that what is
// weighed is each directory itself and not a name looked up again. The
// last `dos_looked_up` directories of the path (the directory itself
// counted first) are weighed as the DOS view reaches them, the ones above
// as the kernel walks them. A symbolic link on the way, which sits in a
// directory that passed, is followed: the directories of where it leads are
// weighed in its place, the one it names as the link itself was reached.
// Gives the first refusal from the top down, nullopt when all pass; a
// directory that cannot be opened or looked at is refused. When all pass
// and `held` is given, it gets the descriptor of the directory itself.
std::optional<DirectoryRefusal> WeighDirectoryChain(const std::string& host_path, int dos_looked_up,
                                                    uid_t runner, UniqueFd* held = nullptr);

// The refusal of one directory that fstat describes, or nullopt when it
// passes.
std::optional<DirectoryRefusal> WeighOpenDirectory(int fd, const std::string& host_path,
                                                   bool dos_looked_up, uid_t runner);

}  // namespace taviko
