/*
 * Gathers facts about a host path from stat, access and the file's first bytes; an empty path, or
 * one that stat refuses, leaves the facts at their defaults.
 */
#include "platform/host_file_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/support.h"

namespace taviko {
namespace {

// What posix_spawn starts: an ELF image, or a script that names its
// interpreter on a "#!" line.
bool StartsAsProgram(const std::string& host_path) {
  // O_NONBLOCK keeps this open from waiting for a writer if the path has become a FIFO since the
  // stat.
  UniqueFd fd(open(host_path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return false;
  unsigned char head[4] = {};
  ssize_t n = read(fd.get(), head, sizeof head);
  if (n >= 2 && head[0] == '#' && head[1] == '!') return true;
  return n == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

}  // namespace

HostFileFacts FactsOfHostPath(const std::string& host_path) {
  HostFileFacts facts;
  struct stat status {};
  if (host_path.empty() || stat(host_path.c_str(), &status) != 0) return facts;
  facts.exists = true;
  facts.directory = S_ISDIR(status.st_mode);
  facts.regular = S_ISREG(status.st_mode);
  // Judged by the mode bits alone, whoever runs this: 0444 is read-only, 0644 is not.
  facts.read_only = facts.regular && (status.st_mode & 0222) == 0;
  facts.executable =
      facts.regular && access(host_path.c_str(), X_OK) == 0 && StartsAsProgram(host_path);
  // "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
  const std::string::size_type slash = host_path.find_last_of('/');
  std::string parent(1, '/');
  if (slash == std::string::npos) {
    parent[0] = '.';
  } else if (slash > 0) {
    parent.assign(host_path, 0, slash);
  }
  // Creating or removing names in a directory takes both write and search permission.
  facts.parent_writable = access(parent.c_str(), W_OK | X_OK) == 0;
  return facts;
}

}  // namespace taviko
