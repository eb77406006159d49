/*
 * Judges from a directory's owner, group and mode whether a run may act through it, and puts the
 * outcome into words. WeighDirectory gives the verdict, DirectoryProblemText and DirectoryFixText
 * each turn a verdict into a phrase, and DirectoryRefusalLine joins such phrases into one line.
 * The results depend on the arguments alone; no directory is looked at here.
 */
#include "platform/directory_rule.h"

#include "base/shell_word.h"
#include "base/text.h"
#include "platform/directory_trust.h"

namespace taviko {
namespace {

constexpr unsigned kGroupWrite = 0020;
constexpr unsigned kOthersWrite = 0002;
constexpr unsigned kSticky = 01000;

}  // namespace

DirectoryVerdict WeighDirectory(const DirectoryFacts& facts, DirectoryReach reach,
                                unsigned runner) {
  // Ownership comes before the sticky exception, so a 01777 directory owned by user 1001 is still
  // foreign to a run of root.
  if (facts.owner != 0 && facts.owner != runner) return DirectoryVerdict::kForeignOwner;
  // Only a name's owner may remove or rename it in a sticky directory, and
  // the kernel matches names exactly: what root put there stays root's.
  bool sticky_root =
      reach == DirectoryReach::kKernelWalk && facts.owner == 0 && (facts.mode & kSticky) != 0;
  if (sticky_root) return DirectoryVerdict::kTrusted;
  if ((facts.mode & kOthersWrite) != 0) return DirectoryVerdict::kOthersWritable;
  // Group 0 is exempt: 0775 passes with group 0 but not with group 1001. Mode 0777 never gets
  // here, having been reported as writable by others.
  if ((facts.mode & kGroupWrite) != 0 && facts.group != 0) return DirectoryVerdict::kGroupWritable;
  return DirectoryVerdict::kTrusted;
}

std::string DirectoryProblemText(DirectoryVerdict verdict, const std::string& owner_name,
                                 const std::string& group_name) {
  switch (verdict) {
    case DirectoryVerdict::kTrusted:
      return "";
    case DirectoryVerdict::kForeignOwner:
      return JoinParts({"it is owned by ", owner_name});
    case DirectoryVerdict::kGroupWritable:
      return JoinParts({"it is writable by its group ", group_name});
    case DirectoryVerdict::kOthersWritable:
      return "it is writable by others";
  }
  return "";
}

std::string DirectoryFixText(DirectoryVerdict verdict, const std::string& host_path,
                             const std::string& account) {
  if (verdict == DirectoryVerdict::kTrusted) return "";
  std::string as_owner =
      JoinParts({"run it as the account that owns the files (runuser -u ", account,
                 " -- taviko, User=", account, " in the service, or that account's crontab)"});
  // No chmod is offered, since a foreign owner could set the mode back.
  if (verdict == DirectoryVerdict::kForeignOwner) return as_owner;
  return JoinParts({"chmod g-w,o-w ", ShellWord(host_path), ", or ", as_owner});
}

std::string DirectoryRefusalLine(const DirectoryRefusal& refusal) {
  return JoinParts({refusal.runner, " does not act in ", ShellWord(refusal.host_path), ": ",
                    refusal.problem, "; ", refusal.fix});
}

}  // namespace taviko
