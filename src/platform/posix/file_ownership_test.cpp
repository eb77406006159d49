/*
 * Checks the ownership reported for paths, descriptors and streams against files with known modes
 * in a temporary tree. The checks on a link owned by another account run only as root, because
 * only root can give a link away.
 */
#include "platform/posix/file_ownership.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_ownership.h"
#include "platform/file_system.h"
#include "testing/posix/temp_tree.h"

namespace taviko {
namespace {

TEST(FileOwnershipTest, TellsTheOwnerAndWhoElseMayWriteAFile) {
  TempTree tree;
  struct Case {
    mode_t mode;
    bool group;
    bool others;
  };
  // Each mode is paired with the expected answers for group and others: 0646 sets the write bit of
  // others but not of the group.
  const Case cases[] = {{0644, false, false},
                        {0664, true, false},
                        {0646, false, true},
                        {0777, true, true},
                        {0400, false, false}};
  for (const Case& c : cases) {
    // The trace shows the mode in decimal, so a failure for 0644 reads 420.
    SCOPED_TRACE(c.mode);
    tree.File("f", "x", c.mode);
    std::optional<FileOwnership> by_path = OwnershipOfHostPath(tree.Path("f"));
    ASSERT_TRUE(by_path.has_value());
    EXPECT_EQ(by_path->group_may_write, c.group);
    EXPECT_EQ(by_path->others_may_write, c.others);
    EXPECT_TRUE(by_path->owner_is_runner);
    EXPECT_EQ(by_path->owner_is_root, geteuid() == 0);
    EXPECT_EQ(by_path->owner, "user " + std::to_string(geteuid()));
    int fd = open(tree.Path("f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::optional<FileOwnership> by_descriptor = OwnershipOfDescriptor(fd);
    // Closed before the assertion, which would leave the test at once and leak the descriptor.
    close(fd);
    ASSERT_TRUE(by_descriptor.has_value());
    EXPECT_EQ(by_descriptor->group_may_write, c.group);
    EXPECT_EQ(by_descriptor->others_may_write, c.others);
  }
  EXPECT_FALSE(OwnershipOfHostPath(tree.Path("none")).has_value());
  EXPECT_EQ(RunsAsRoot(), geteuid() == 0);
}

TEST(FileOwnershipTest, ALinkCountsAsTheAccountThatMadeIt) {
  TempTree tree;
  tree.File("target", "x", 0755);
  ASSERT_EQ(symlink(tree.Path("target").c_str(), tree.Path("link").c_str()), 0);
  std::optional<FileOwnership> own = OwnershipOfHostPath(tree.Path("link"));
  ASSERT_TRUE(own.has_value());
  EXPECT_TRUE(own->owner_is_runner) << "a link of the run's own user leads to its target";
  EXPECT_FALSE(own->group_may_write) << "the target's bits, not the link's 0777";
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another account needs root";
  // lchown changes the link itself; chown would follow it and give away the target instead.
  ASSERT_EQ(lchown(tree.Path("link").c_str(), 65534, 65534), 0);
  std::optional<FileOwnership> planted = OwnershipOfHostPath(tree.Path("link"));
  ASSERT_TRUE(planted.has_value());
  // The target still belongs to root, as the test runs as root here, so this shows that the link's
  // owner is the one that counts.
  EXPECT_FALSE(planted->owner_is_root);
  EXPECT_FALSE(planted->owner_is_runner);
  EXPECT_EQ(planted->owner, "user 65534");
  EXPECT_EQ(ImplicitProgramTrust(planted), TrustProblem::kNotOwnedByRoot);
}

TEST(FileOwnershipTest, TheHostsOpenFileTellsItsOwnership) {
  TempTree tree;
  tree.File("CONFIG.CFG", "x", 0664);
  std::unique_ptr<FileSystem> files = OpenHostFileSystem();
  // Turns the host path into a DOS path, such as /tmp/x/CONFIG.CFG into C:\tmp\x\CONFIG.CFG. This
  // needs drive C to be the host root and each directory name on the way to be valid as a DOS
  // name, since long names are not found by their full spelling.
  std::unique_ptr<ReadStream> stream = files->OpenForReading("C:" + [&] {
    std::string dos = tree.Path("CONFIG.CFG");
    for (char& c : dos)
      if (c == '/') c = '\\';
    return dos;
  }());
  ASSERT_TRUE(stream->Ownership().has_value());
  EXPECT_TRUE(stream->Ownership()->group_may_write);
}

}  // namespace
}  // namespace taviko
