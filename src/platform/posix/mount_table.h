#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace taviko {

// One line of /proc/self/mountinfo, its escapes (\040 and the like) undone.
struct MountInfoEntry {
  std::string device;       // "major:minor", as stat's st_dev gives them
  std::string mount_point;  // "/srv/bbs"
  std::string type;         // "ext4", "fuse.sshfs", "nfs4"
  std::string source;       // "/dev/sda1", "server:/export"
  // The mount's options and the file system's own, joined by commas:
  // "rw,relatime,rw,vers=3,nolock".
  std::string options;
};

// Parses one line; nullopt for a line that is not one (too few fields, no
// "-" before the type). Nothing fails.
std::optional<MountInfoEntry> ParseMountInfoLine(std::string_view line);

// Whether the options (as in MountInfoEntry) hold `option` as a whole word
// ("nolock"), or as a key with that value ("local_lock=all").
bool HasMountOption(std::string_view options, std::string_view option);

// The file system of a mount whose locks stay within that mount or that
// machine, in words (LocksStayLocal); nullopt when its locks reach the
// other machines that mount it, or when it is no file system that others
// share. The rules: sshfs, smbnetfs and other FUSE file systems with no
// locks of their own (all but GlusterFS, CephFS, MooseFS and LizardFS, and
// those whose source is a directory of this machine, such as bindfs);
// NFS mounted nolock or with local locks for flock; the kernel's SMB client
// mounted nobrl; GFS2 and OCFS2 mounted localflocks; VirtualBox's and
// VMware's shared folders and davfs.
std::optional<std::string> LocalLocksOfMount(const MountInfoEntry& entry);

// The same decided by a statfs f_type alone, for a directory whose mount
// is not found in the mount table: FUSE and the old smbfs keep their locks
// local; every other type is taken at its word (nullopt).
std::optional<std::string> LocalLocksOfMagic(unsigned long long magic);

}  // namespace taviko
