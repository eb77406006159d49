/*
 * Reports who owns a file and whether its group or others may write it, for a path or an open
 * descriptor. Both ways end in OwnershipOf, which compares the owner with the effective user of
 * the run.
 */
#include "platform/posix/file_ownership.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_ownership.h"

namespace taviko {
namespace {

FileOwnership OwnershipOf(const struct stat& status) {
  FileOwnership ownership;
  ownership.owner_is_root = status.st_uid == 0;
  ownership.owner_is_runner = status.st_uid == geteuid();
  ownership.group_may_write = (status.st_mode & S_IWGRP) != 0;
  ownership.others_may_write = (status.st_mode & S_IWOTH) != 0;
  ownership.owner = "user " + std::to_string(status.st_uid);
  return ownership;
}

}  // namespace

bool RunsAsRoot() { return geteuid() == 0; }

std::optional<FileOwnership> OwnershipOfHostPath(const std::string& host_path) {
  struct stat link {};
  struct stat target {};
  // lstat describes the link itself, stat what it leads to; a dangling link fails the second and
  // gives nullopt.
  if (host_path.empty() || lstat(host_path.c_str(), &link) != 0 ||
      stat(host_path.c_str(), &target) != 0)
    return std::nullopt;
  FileOwnership ownership = OwnershipOf(target);
  // A link is as trustworthy as whoever made it (its own mode bits mean
  // nothing): one made by another account counts as that account's.
  if (S_ISLNK(link.st_mode) && link.st_uid != 0 && link.st_uid != geteuid()) {
    FileOwnership maker = OwnershipOf(link);
    // Only the owner comes from the link: one made by user 1000 to root's 0644 file yields "user
    // 1000" with no foreign write permission.
    maker.group_may_write = ownership.group_may_write;
    maker.others_may_write = ownership.others_may_write;
    return maker;
  }
  return ownership;
}

std::optional<FileOwnership> OwnershipOfDescriptor(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return std::nullopt;
  return OwnershipOf(status);
}

}  // namespace taviko
