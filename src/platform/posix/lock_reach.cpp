#include "platform/lock_reach.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/posix/mount_table.h"
#include "platform/posix/support.h"

namespace taviko {
namespace {

// The whole mount table of this process; empty when it cannot be read.
std::string MountTable() {
  std::string table;
  UniqueFd fd(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return table;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    table.append(buffer, static_cast<std::size_t>(n));
  }
  return table;
}

}  // namespace

std::optional<std::string> LocksStayLocal(const std::string& host_directory) {
  struct stat status {};
  struct statfs file_system {};
  if (stat(host_directory.c_str(), &status) != 0 ||
      statfs(host_directory.c_str(), &file_system) != 0)
    return std::nullopt;
  std::string device =
      std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
  // The last mount of that device is the one on top, the one the
  // directory is reached through.
  std::optional<MountInfoEntry> found;
  std::string table = MountTable();
  std::string_view rest = table;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    std::optional<MountInfoEntry> entry = ParseMountInfoLine(line);
    if (entry && entry->device == device) found = std::move(entry);
  }
  if (found) return LocalLocksOfMount(*found);
  return LocalLocksOfMagic(static_cast<unsigned long long>(file_system.f_type));
}

}  // namespace taviko
