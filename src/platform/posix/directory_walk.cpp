/*
 * Checks a directory path from the root down and gives the first refusal, with texts for the
 * problem and the fix. WeighDirectoryChain starts WeighFrom with the full link allowance;
 * WeighFrom opens each component through the descriptor of the one before and hands the new
 * descriptor to WeighOpenDirectory, which turns what fstat tells into a verdict. A link ends the
 * current walk and begins another from "/" on the resolved path. AccountName and GroupName supply
 * names for the refusal texts.
 */
#include "platform/posix/directory_walk.h"

#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/directory_rule.h"
#include "platform/posix/dos_path_walk.h"

namespace taviko {
namespace {

// Links followed on one walk before it is given up, as the kernel's own
// limit.
constexpr int kMaxLinks = 40;

bool IsSlash(char c) { return c == '/'; }

DirectoryRefusal CannotLook(const std::string& host_path) {
  return {host_path, "it cannot be looked at",
          "check that it exists and is a directory, not a link that leads nowhere"};
}

// realpath allocates the result when given no buffer, so it is released with free; a dangling link
// or a loop gives nullopt.
std::optional<std::string> RealPath(const std::string& path) {
  std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

std::optional<DirectoryRefusal> WeighFrom(const std::string& host_path, int dos_looked_up,
                                          uid_t runner, UniqueFd* held, int links_left) {
  if (host_path.empty() || host_path[0] != '/') return CannotLook(host_path);
  std::vector<std::string_view> parts = SplitComponents(host_path, IsSlash);
  int total = static_cast<int>(parts.size()) + 1;  // "/" and each part
  // Index 0 is "/", so /srv/bbs/art has total 4; with dos_looked_up 2, indexes 2 and 3 (/srv/bbs
  // and /srv/bbs/art) count as DOS lookups.
  auto dos = [&](int index) { return index >= total - dos_looked_up; };
  UniqueFd directory(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) return CannotLook("/");
  std::string walked = "/";
  if (auto refusal = WeighOpenDirectory(directory.get(), walked, dos(0), runner)) return refusal;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string part(parts[i]);
    std::string next = JoinHost(walked, part);
    // Opening through the parent's descriptor stays in the directory just weighed, even if a name
    // above it changes meanwhile; O_NOFOLLOW makes a link fail here, so that it is told apart
    // below.
    int fd = openat(directory.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      struct stat link {};
      bool is_link = fstatat(directory.get(), part.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISLNK(link.st_mode);
      if (!is_link || links_left == 0) return CannotLook(next);
      // Where the link leads, with what lies below it on the path.
      std::optional<std::string> target = RealPath(next);
      if (!target) return CannotLook(next);
      int below = static_cast<int>(parts.size() - i - 1);
      for (std::size_t j = i + 1; j < parts.size(); ++j) *target = JoinHost(*target, parts[j]);
      // The count is cut to the link's target and what lies below it: with one part after the
      // link, 3 becomes min(3, 2) = 2, so the directories above the target are weighed as kernel
      // walks.
      return WeighFrom(*target, std::min(dos_looked_up, below + 1), runner, held, links_left - 1);
    }
    directory.Reset(fd);
    walked = next;
    if (auto refusal = WeighOpenDirectory(fd, walked, dos(static_cast<int>(i) + 1), runner))
      return refusal;
  }
  // Reached only when no directory was refused, so a refusal leaves held as it was.
  if (held) *held = std::move(directory);
  return std::nullopt;
}

}  // namespace

std::string AccountName(uid_t user) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // An id without an entry also returns 0, with found left null, so both are tested.
  if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->pw_name;
  return "user " + std::to_string(user);
}

std::string GroupName(gid_t group) {
  long size = sysconf(_SC_GETGR_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct group entry {};
  struct group* found = nullptr;
  if (getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->gr_name;
  return "group " + std::to_string(group);
}

std::optional<DirectoryRefusal> WeighOpenDirectory(int fd, const std::string& host_path,
                                                   bool dos_looked_up, uid_t runner) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISDIR(status.st_mode)) return CannotLook(host_path);
  // The mask drops the file type and keeps the permission, set-ID and sticky bits.
  DirectoryFacts facts{status.st_uid, status.st_gid, static_cast<unsigned>(status.st_mode & 07777)};
  DirectoryVerdict verdict = WeighDirectory(
      facts, dos_looked_up ? DirectoryReach::kDosLookup : DirectoryReach::kKernelWalk, runner);
  if (verdict == DirectoryVerdict::kTrusted) return std::nullopt;
  std::string owner = AccountName(status.st_uid);
  std::string group = GroupName(status.st_gid);
  // The account to run as: the directory's owner, else the one its group
  // stands for.
  std::string account = status.st_uid != 0                            ? owner
                        : verdict == DirectoryVerdict::kGroupWritable ? group
                                                                      : "ACCOUNT";
  return DirectoryRefusal{host_path, DirectoryProblemText(verdict, owner, group),
                          DirectoryFixText(verdict, host_path, account)};
}

std::optional<DirectoryRefusal> WeighDirectoryChain(const std::string& host_path, int dos_looked_up,
                                                    uid_t runner, UniqueFd* held) {
  return WeighFrom(host_path, dos_looked_up, runner, held, kMaxLinks);
}

}  // namespace taviko
