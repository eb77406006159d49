/*
 * Runs the directory walk on real scratch trees and checks which directory is refused and with
 * what words. The cases set modes, links and owners below the temporary tree, then call Weigh,
 * which passes the effective user as runner, so files the test makes count as the runner's own.
 * The ownership case needs root and is skipped without it.
 */
#include "platform/posix/directory_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/posix/temp_tree.h"

namespace taviko {
namespace {

// The walk weighs each directory of a real path from "/" down, for this
// test's own user (root in CI); a scratch directory below /tmp passes
// because /tmp is root's and sticky, walked by the kernel.
class DirectoryWalkTest : public ::testing::Test {
 protected:
  std::optional<DirectoryRefusal> Weigh(const std::string& relative, int dos_looked_up) {
    return WeighDirectoryChain(tree_.Path(relative), dos_looked_up, geteuid());
  }
  void Mode(const std::string& relative, mode_t mode) {
    ASSERT_EQ(chmod(tree_.Path(relative).c_str(), mode), 0);
  }
  TempTree tree_;
};

TEST_F(DirectoryWalkTest, AScratchDirectoryAndItsOwnSubdirectoriesPass) {
  tree_.Directory("bbs/art");
  EXPECT_EQ(Weigh("bbs/art", 2), std::nullopt);
  EXPECT_EQ(Weigh("bbs", 1), std::nullopt);
  // The descriptor handed back must be that of bbs itself, the last directory walked, which the
  // inode numbers show.
  UniqueFd held;
  EXPECT_EQ(WeighDirectoryChain(tree_.Path("bbs"), 1, geteuid(), &held), std::nullopt);
  struct stat by_fd {
  }, by_name{};
  ASSERT_EQ(fstat(held.get(), &by_fd), 0);
  ASSERT_EQ(stat(tree_.Path("bbs").c_str(), &by_name), 0);
  EXPECT_EQ(by_fd.st_ino, by_name.st_ino);
}

TEST_F(DirectoryWalkTest, AWritableDirectoryFailsWhereverItIsOnThePath) {
  tree_.Directory("bbs/art");
  Mode("bbs", 0777);
  std::optional<DirectoryRefusal> refusal = Weigh("bbs/art", 1);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->host_path, tree_.Path("bbs"));
  EXPECT_EQ(refusal->problem, "it is writable by others");
  // 14 is the length of "chmod g-w,o-w " with its trailing space, so only the command and path are
  // compared, not what follows.
  EXPECT_EQ(refusal->fix.substr(0, 14 + tree_.Path("bbs").size()),
            "chmod g-w,o-w " + tree_.Path("bbs"));
  // Sticky, it passes only where the kernel walks it.
  Mode("bbs", 01777);
  EXPECT_EQ(Weigh("bbs/art", 1), std::nullopt);
  // A count of 1 covers only art and leaves bbs to the kernel walk; 2 takes in bbs as well, where
  // the sticky bit no longer helps.
  EXPECT_TRUE(Weigh("bbs/art", 2));
  EXPECT_TRUE(Weigh("bbs", 1));
}

TEST_F(DirectoryWalkTest, ALinkIsWeighedWhereItLeads) {
  tree_.Directory("bbs");
  tree_.Directory("open/art");
  Mode("open", 0777);
  ASSERT_EQ(symlink(tree_.Path("open/art").c_str(), tree_.Path("bbs/art").c_str()), 0);
  std::optional<DirectoryRefusal> refusal = Weigh("bbs/art", 2);
  ASSERT_TRUE(refusal);
  // The refusal names the directory above the link's target, not the link, because the walk starts
  // again on the resolved path.
  EXPECT_EQ(refusal->host_path, tree_.Path("open"));
  Mode("open", 0755);
  EXPECT_EQ(Weigh("bbs/art", 2), std::nullopt);
  // A link that leads nowhere, or to a file, cannot be walked.
  ASSERT_EQ(symlink(tree_.Path("none").c_str(), tree_.Path("bbs/gone").c_str()), 0);
  tree_.File("bbs/file");
  EXPECT_EQ(Weigh("bbs/gone", 1)->problem, "it cannot be looked at");
  // A plain file fails to open as a directory and is not a link, so no target is looked for.
  EXPECT_EQ(Weigh("bbs/file", 1)->problem, "it cannot be looked at");
  EXPECT_EQ(Weigh("bbs/none", 1)->host_path, tree_.Path("bbs/none"));
}

TEST_F(DirectoryWalkTest, ForeignOwnerAndGroupAreNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
  tree_.Directory("bbs");
  ASSERT_EQ(chown(tree_.Path("bbs").c_str(), 65534, 65534), 0);
  std::optional<DirectoryRefusal> refusal = Weigh("bbs", 1);
  ASSERT_TRUE(refusal);
  // AccountName is used on both sides, so the case holds whether or not the host has a name for
  // 65534.
  EXPECT_EQ(refusal->problem, "it is owned by " + AccountName(65534));
  EXPECT_NE(refusal->fix.find("runuser -u " + AccountName(65534) + " -- taviko"),
            std::string::npos);
  ASSERT_EQ(chown(tree_.Path("bbs").c_str(), 0, 65534), 0);
  // With root as owner again and no write bit for others, group write is what is left to refuse.
  Mode("bbs", 02775);
  refusal = Weigh("bbs", 1);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->problem, "it is writable by its group " + GroupName(65534));
}

}  // namespace
}  // namespace taviko
