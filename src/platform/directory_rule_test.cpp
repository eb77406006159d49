/*
 * Checks the directory rule as a table of owner, group, mode and reach against the expected
 * verdict, then the exact wording of problems, fixes and the refusal line. The facts are written
 * out by hand, so the results do not depend on the host's directories or on who runs the tests.
 */
#include "platform/directory_rule.h"

#include <gtest/gtest.h>

#include "platform/directory_trust.h"

namespace taviko {
namespace {

constexpr unsigned kRoot = 0;
// Serves as both a user id and a group id; the rule only needs it to differ from 0.
constexpr unsigned kBbs = 1001;
constexpr auto kDos = DirectoryReach::kDosLookup;
constexpr auto kKernel = DirectoryReach::kKernelWalk;

TEST(DirectoryRuleTest, WeighsOwnerGroupModeAndStickyByHowTheDirectoryIsReached) {
  struct Case {
    const char* what;
    DirectoryFacts facts;
    DirectoryReach reach;
    unsigned runner;
    DirectoryVerdict verdict;
  };
  // Several rows share their facts and differ only in reach. Root's 01777 fails under kDos, where
  // the sticky bit counts for nothing and 0002 is set, but passes under kKernel through the sticky
  // exception. In 02775 the leading 2 plays no part; the verdict comes from 0020 together with
  // group 1001.
  const Case cases[] = {
      {"root's 0755", {kRoot, kRoot, 0755}, kDos, kRoot, DirectoryVerdict::kTrusted},
      {"root's 0755, walked", {kRoot, kRoot, 0755}, kKernel, kRoot, DirectoryVerdict::kTrusted},
      {"root's 0700 (mktemp -d)", {kRoot, kRoot, 0700}, kDos, kRoot, DirectoryVerdict::kTrusted},
      {"group root may write", {kRoot, kRoot, 0775}, kDos, kRoot, DirectoryVerdict::kTrusted},
      {"the BBS directory 2775",
       {kRoot, kBbs, 02775},
       kDos,
       kRoot,
       DirectoryVerdict::kGroupWritable},
      {"the BBS directory, walked",
       {kRoot, kBbs, 02775},
       kKernel,
       kRoot,
       DirectoryVerdict::kGroupWritable},
      {"owned by bbs, 0755", {kBbs, kBbs, 0755}, kDos, kRoot, DirectoryVerdict::kForeignOwner},
      {"owned by bbs, walked", {kBbs, kBbs, 0755}, kKernel, kRoot, DirectoryVerdict::kForeignOwner},
      {"/tmp as the view looks in it",
       {kRoot, kRoot, 01777},
       kDos,
       kRoot,
       DirectoryVerdict::kOthersWritable},
      {"/tmp walked on the way", {kRoot, kRoot, 01777}, kKernel, kRoot, DirectoryVerdict::kTrusted},
      {"sticky, group bbs, walked",
       {kRoot, kBbs, 01775},
       kKernel,
       kRoot,
       DirectoryVerdict::kTrusted},
      {"sticky but bbs's, walked",
       {kBbs, kBbs, 01777},
       kKernel,
       kRoot,
       DirectoryVerdict::kForeignOwner},
      {"0777 without sticky, walked",
       {kRoot, kRoot, 0777},
       kKernel,
       kRoot,
       DirectoryVerdict::kOthersWritable},
      {"others may write, group root",
       {kRoot, kRoot, 0757},
       kDos,
       kRoot,
       DirectoryVerdict::kOthersWritable},
      // A run of bbs trusts its own directories and root's.
      {"bbs's own, for bbs", {kBbs, kBbs, 0755}, kDos, kBbs, DirectoryVerdict::kTrusted},
      {"root's, for bbs", {kRoot, kRoot, 0755}, kDos, kBbs, DirectoryVerdict::kTrusted},
      {"another user's, for bbs", {1002, 1002, 0755}, kDos, kBbs, DirectoryVerdict::kForeignOwner},
      {"bbs's, group-writable, for bbs",
       {kBbs, kBbs, 0775},
       kDos,
       kBbs,
       DirectoryVerdict::kGroupWritable},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every failing row, each named
  // by its text.
  for (const Case& c : cases)
    EXPECT_EQ(WeighDirectory(c.facts, c.reach, c.runner), c.verdict) << c.what;
}

TEST(DirectoryRuleTest, SaysWhatIsWrongAndTheFix) {
  EXPECT_EQ(DirectoryProblemText(DirectoryVerdict::kGroupWritable, "root", "bbs"),
            "it is writable by its group bbs");
  EXPECT_EQ(DirectoryProblemText(DirectoryVerdict::kForeignOwner, "bbs", "bbs"),
            "it is owned by bbs");
  // A trusted verdict gives an empty text whatever names are passed.
  EXPECT_EQ(DirectoryProblemText(DirectoryVerdict::kTrusted, "root", "root"), "");
  // The space in the path makes ShellWord quote it, while the account goes into both the runuser
  // and the User= part.
  EXPECT_EQ(DirectoryFixText(DirectoryVerdict::kGroupWritable, "/srv/my bbs", "bbs"),
            "chmod g-w,o-w '/srv/my bbs', or run it as the account that owns the files "
            "(runuser -u bbs -- taviko, User=bbs in the service, or that account's crontab)");
  // The path does not appear in this fix, as only the chmod part names it.
  EXPECT_EQ(DirectoryFixText(DirectoryVerdict::kForeignOwner, "/srv/bbs", "bbs"),
            "run it as the account that owns the files (runuser -u bbs -- taviko, User=bbs in "
            "the service, or that account's crontab)");
  // The three values fill host_path, problem and fix in declaration order; runner is left to its
  // default, which supplies "a run as root". A field added ahead of them would shift the values.
  EXPECT_EQ(DirectoryRefusalLine({"/srv/bbs", "it is writable by its group bbs", "FIX"}),
            "a run as root does not act in /srv/bbs: it is writable by its group bbs; FIX");
}

}  // namespace
}  // namespace taviko
