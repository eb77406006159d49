/*
 * Tells from one mount table line, or from a bare statfs type, whether a mount's file locks stay
 * on this side of the network. ParseMountInfoLine splits and unescapes the line into a
 * MountInfoEntry; LocalLocksOfMount then weighs its type, source and options, with HasMountOption
 * comparing the options word by word. LocalLocksOfMagic answers from the number alone when no
 * entry was found. No state is kept between calls, and nullopt is also the answer for a type
 * without a rule.
 */
#include "platform/posix/mount_table.h"

#include <array>
#include <vector>

namespace taviko {
namespace {

// The fields of a line, split at blanks.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    // A run of blanks leaves no empty field, so the parser can rely on positions.
    if (end > at) fields.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return fields;
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Undoes the kernel's escapes of blanks, tabs, line ends and backslashes
// ("\040" for a blank).
std::string Unescaped(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash without three octal digits after it is kept as it stands. For \040 the sum is 0
    // * 64 + 4 * 8 + 0 = 32, a blank.
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      text.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                       (field[i + 3] - '0')));
      i += 3;
    } else {
      text.push_back(field[i]);
    }
  }
  return text;
}

// FUSE file systems that take locks to their servers.
constexpr std::array<std::string_view, 5> kFuseWithLocks = {"glusterfs", "ceph-fuse", "ceph", "mfs",
                                                            "lizardfs"};

}  // namespace

std::optional<MountInfoEntry> ParseMountInfoLine(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::vector<std::string_view> fields = Fields(line);
  // id, parent, device, root, mount point, options, optional fields..., "-",
  // type, source, file system options.
  std::size_t dash = 6;
  while (dash < fields.size() && fields[dash] != "-") ++dash;
  // The search starts after the six fixed fields, so a "-" among them is not taken for the
  // separator. A type and a source must follow it: with 8 fields and the dash at 6, 6 + 2 >= 8 and
  // the line is refused.
  if (fields.size() < 6 || dash + 2 >= fields.size()) return std::nullopt;
  MountInfoEntry entry;
  entry.device = std::string(fields[2]);
  // Unescaped only after the split, since a restored blank would cut the path in two.
  entry.mount_point = Unescaped(fields[4]);
  entry.type = Unescaped(fields[dash + 1]);
  entry.source = Unescaped(fields[dash + 2]);
  entry.options = std::string(fields[5]);
  if (dash + 3 < fields.size()) entry.options.append(",").append(Unescaped(fields[dash + 3]));
  return entry;
}

bool HasMountOption(std::string_view options, std::string_view option) {
  std::size_t at = 0;
  // With `<=`, an empty last word is still compared; after it `at` is size + 1 and the loop ends.
  while (at <= options.size()) {
    std::size_t end = options.find(',', at);
    if (end == std::string_view::npos) end = options.size();
    if (options.substr(at, end - at) == option) return true;
    at = end + 1;
  }
  return false;
}

std::optional<std::string> LocalLocksOfMount(const MountInfoEntry& entry) {
  const std::string& type = entry.type;
  const std::string& options = entry.options;
  if (type == "fuse.sshfs" || type == "fuse.smbnetfs") return type.substr(5);
  // The dot counts: "fuseblk" does not match and ends at the final nullopt.
  if (type.starts_with("fuse.")) {
    std::string_view subtype = std::string_view(type).substr(5);
    for (std::string_view with_locks : kFuseWithLocks)
      if (subtype == with_locks) return std::nullopt;
    // A view of a directory of this machine (bindfs, mergerfs, gocryptfs,
    // encfs) is shared with no other machine through this mount.
    if (entry.source.starts_with("/")) return std::nullopt;
    return "a FUSE file system (" + type + ")";
  }
  if (type == "nfs" || type == "nfs4") {
    if (HasMountOption(options, "nolock") || HasMountOption(options, "local_lock=all") ||
        HasMountOption(options, "local_lock=flock"))
      return "NFS mounted nolock";
    return std::nullopt;
  }
  if ((type == "cifs" || type == "smb3") && HasMountOption(options, "nobrl"))
    return "SMB mounted nobrl";
  if (type == "smbfs") return "smbfs";
  if ((type == "gfs2" || type == "ocfs2") && HasMountOption(options, "localflocks"))
    return type + " mounted localflocks";
  if (type == "vboxsf" || type == "davfs" || type == "vmhgfs") return type;
  return std::nullopt;
}

std::optional<std::string> LocalLocksOfMagic(unsigned long long magic) {
  constexpr unsigned long long kFuseMagic = 0x65735546;
  constexpr unsigned long long kSmbfsMagic = 0x517B;
  // All FUSE file systems share this number, so the exceptions LocalLocksOfMount makes by subtype
  // and source cannot be made here.
  if (magic == kFuseMagic) return "a FUSE file system";
  if (magic == kSmbfsMagic) return "smbfs";
  return std::nullopt;
}

}  // namespace taviko
