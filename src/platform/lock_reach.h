#pragma once

#include <functional>
#include <optional>
#include <string>

namespace taviko {

// Whether a lock taken on a file in the host directory `host_directory` is
// seen by the other machines that may share that directory. nullopt when
// it is, when the directory is on a disk of this machine, and when the host
// cannot be asked. Otherwise the file system whose locks stay within one
// mount or one machine, in words: "sshfs", "smbnetfs", "NFS mounted
// nolock", "a FUSE file system (fuse.rclone)". Never fails.
std::optional<std::string> LocksStayLocal(const std::string& host_directory);

// LocksStayLocal or a stand-in for it (tests); empty: never asked.
using LockReachProbe = std::function<std::optional<std::string>(const std::string&)>;

}  // namespace taviko
