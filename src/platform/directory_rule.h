#pragma once

#include <string>

namespace taviko {

// How a run reaches the entries of a directory it passes or acts in.
enum class DirectoryReach {
  // Its names are matched by the DOS view, without regard to letter case:
  // a new name in another case can shadow the right one, so whoever may add
  // a name there steers the run, sticky bit or not.
  kDosLookup,
  // The kernel passes it on the way to a directory below (case-sensitive):
  // in a sticky directory only a name's owner may remove or rename it.
  kKernelWalk,
};

// The owner, group and mode of a directory as the host gives them.
struct DirectoryFacts {
  unsigned owner = 0;  // user id
  unsigned group = 0;  // group id
  unsigned mode = 0;   // permission bits, the sticky bit (01000) among them
};

// Why a directory is not one that a run may act through; kTrusted when it is.
enum class DirectoryVerdict {
  kTrusted,
  kForeignOwner,    // owned by an account that is neither root nor the run's user
  kGroupWritable,   // a group other than root may add or remove names
  kOthersWritable,  // anyone may add or remove names
};

// The directory rule, the one logrotate and OpenSSH's StrictModes keep: a
// directory a run of user `runner` passes must be owned by root or by that
// user, and writable by no group but root's and by no others. A directory
// the kernel walks (kKernelWalk) that root owns and that has the sticky bit
// passes however writable it is (as /tmp). Nothing fails.
DirectoryVerdict WeighDirectory(const DirectoryFacts& facts, DirectoryReach reach, unsigned runner);

// What is wrong, in plain words, for a verdict that is not kTrusted ("it is
// writable by its group bbs"); `owner_name` and `group_name` are the
// account and group as the host names them.
std::string DirectoryProblemText(DirectoryVerdict verdict, const std::string& owner_name,
                                 const std::string& group_name);

// The fix for a verdict that is not kTrusted, for a directory `host_path`
// (quoted for a shell where it needs it): "chmod g-w,o-w DIR" for a
// writable one, and always the way to run as the account that owns the
// files (`account`: the directory's owner, else its group's name).
std::string DirectoryFixText(DirectoryVerdict verdict, const std::string& host_path,
                             const std::string& account);

}  // namespace taviko
