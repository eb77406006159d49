/*
 * Turns a file's owner and write permissions into a TrustProblem, and that into a phrase with the
 * shell commands that settle it. The two checks differ in the owners they allow and share one
 * classification. They work only on the ownership handed in and do not look at the file
 * themselves.
 */
#include "platform/file_ownership.h"

#include "base/shell_word.h"
#include "base/text.h"

namespace taviko {
namespace {

TrustProblem Problem(bool owner_allowed, bool writable_by_others) {
  // Tested first, since either single test below would report only half of the problem.
  if (!owner_allowed && writable_by_others) return TrustProblem::kNotOwnedAndWritable;
  if (!owner_allowed) return TrustProblem::kNotOwnedByRoot;
  if (writable_by_others) return TrustProblem::kWritableByOthers;
  return TrustProblem::kTrusted;
}

}  // namespace

TrustProblem ConfigFileTrust(const std::optional<FileOwnership>& ownership, bool runs_as_root) {
  // A missing ownership has to return here, before it is dereferenced below.
  if (!runs_as_root || !ownership) return TrustProblem::kTrusted;
  return Problem(ownership->owner_is_root,
                 ownership->group_may_write || ownership->others_may_write);
}

TrustProblem ImplicitProgramTrust(const std::optional<FileOwnership>& ownership) {
  if (!ownership) return TrustProblem::kTrusted;
  return Problem(ownership->owner_is_root || ownership->owner_is_runner,
                 ownership->group_may_write || ownership->others_may_write);
}

std::string TrustReason(TrustProblem problem, const FileOwnership& ownership,
                        const std::string& host_path, const std::string& owners) {
  std::string file = ShellWord(host_path);
  // "others" is also what comes out when neither bit is set, but then the problem is not one of
  // the two whose text uses it.
  std::string_view who = ownership.group_may_write && ownership.others_may_write
                             ? "group and others"
                         : ownership.group_may_write ? "its group"
                                                     : "others";
  switch (problem) {
    case TrustProblem::kTrusted:
      return "";
    case TrustProblem::kNotOwnedByRoot:
      return JoinParts(
          {"it is owned by ", ownership.owner, ", not by ", owners, " (chown root ", file, ")"});
    case TrustProblem::kWritableByOthers:
      return JoinParts({"it is writable by ", who, " (chmod go-w ", file, ")"});
    case TrustProblem::kNotOwnedAndWritable:
      return JoinParts({"it is owned by ", ownership.owner, ", not by ", owners,
                        ", and writable by ", who, " (chown root ", file, " && chmod go-w ", file,
                        ")"});
  }
  return "";
}

}  // namespace taviko
