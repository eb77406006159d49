/*
 * Checks which directory each name leads the trust check to, and how many directories on the way
 * to it are counted as looked up in. MemoryFileSystem supplies the tree, while
 * MemoryDirectoryTrust records the pairs it is asked about and hands out the refusals set
 * beforehand. Googletest builds a new fixture for each test, so directories and refusals added in
 * one do not reach the next.
 */
#include "rotation/run_directories.h"

#include <gtest/gtest.h>

#include "testing/memory_directory_trust.h"
#include "testing/memory_file_system.h"

namespace taviko {
namespace {

using Asked = std::vector<std::pair<std::string, int>>;

// The current directory is C:\BBS; the memory file system's host paths are
// its canonical DOS paths.
class RunDirectoriesTest : public ::testing::Test {
 protected:
  RunDirectoriesTest() : files_("BBS") {
    files_.AddDirectory("C:\\BBS");
    files_.AddDirectory("C:\\BBS\\ART");
    files_.AddDirectory("C:\\SRV\\SHOW");
    files_.AddDrive('D');
    files_.AddDirectory("D:\\PICS");
  }
  MemoryFileSystem files_;
  MemoryDirectoryTrust trust_;
};

TEST_F(RunDirectoriesTest, CountsTheDirectoriesTheDosViewLooksNamesUpIn) {
  struct Case {
    const char* name;
    std::string host;
    int looked_up;
  };
  // The same directory can give different counts: WELCOME.ANS starts in C:\BBS and counts 1, while
  // C:\BBS\WELCOME.ANS starts at the root and counts 2. A name that climbs with ".." is counted
  // from the root as well, so ..\SRV\SHOW\MOTD.TXT gives root, SRV and SHOW, 3.
  const Case cases[] = {
      // From the current directory down.
      {"WELCOME.ANS", "C:\\BBS", 1},
      {"ART\\LOGO.ANS", "C:\\BBS\\ART", 2},
      {"C:ART\\LOGO.ANS", "C:\\BBS\\ART", 2},
      {"X.E\\VICTIM", "C:\\BBS", 1},  // no X.E: the nearest that exists
      // From the drive's root down.
      {"\\SRV\\SHOW\\MOTD.TXT", "C:\\SRV\\SHOW", 3},
      {"C:\\BBS\\WELCOME.ANS", "C:\\BBS", 2},
      {"..\\SRV\\SHOW\\MOTD.TXT", "C:\\SRV\\SHOW", 3},
      {"D:PICS\\A.GIF", "D:\\PICS", 2},
      {"D:\\A.GIF", "D:\\", 1},
  };
  for (const Case& c : cases) {
    // A new object per case keeps the record to one question, since Asked() accumulates over
    // calls.
    MemoryDirectoryTrust trust;
    EXPECT_EQ(WeighNameDirectory(c.name, files_, trust), std::nullopt) << c.name;
    EXPECT_EQ(trust.Asked(), (Asked{{c.host, c.looked_up}})) << c.name;
  }
}

TEST_F(RunDirectoriesTest, GivesTheRefusalAndAsksNothingWhereTheRuleDoesNotApply) {
  trust_.Refuse("C:\\BBS\\ART", "it is writable by its group bbs");
  std::optional<DirectoryRefusal> refusal = WeighNameDirectory("ART\\LOGO.ANS", files_, trust_);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->problem, "it is writable by its group bbs");
  // The refusal set for ART is still in force here; it does not touch a name whose directory is
  // C:\BBS.
  EXPECT_EQ(WeighNameDirectory("WELCOME.ANS", files_, trust_), std::nullopt);
  // A name the name rules refuse reaches nothing.
  EXPECT_EQ(WeighNameDirectory("A\\.B\\C", files_, trust_), std::nullopt);

  MemoryDirectoryTrust inapplicable(false);
  // With a refusal in place, nullopt can only come from the rule not applying.
  inapplicable.Refuse("C:\\BBS");
  EXPECT_EQ(WeighNameDirectory("WELCOME.ANS", files_, inapplicable), std::nullopt);
  EXPECT_TRUE(inapplicable.Asked().empty());
}

TEST_F(RunDirectoriesTest, WeighsTheLiveAndVariantDirectoriesOfTheSlotsInUse) {
  RunConfig config;
  config.base_path = "ART\\LOGO";
  config.slots[0].extension = "ANS";
  config.slots[1].extension = "n/a";
  config.slots[2].extension = "N/A";
  config.slots[3].extension = "E\\VICTIM";
  config.slots[4].extension = "N/A";
  files_.AddDirectory("C:\\BBS\\ART\\LOGO1.E");
  EXPECT_EQ(WeighRunDirectories(config, files_, trust_), std::nullopt);
  // LOGO.E does not exist: its nearest directory stands for it.
  EXPECT_EQ(trust_.Asked(), (Asked{{"C:\\BBS\\ART", 2},
                                   {"C:\\BBS\\ART", 2},
                                   {"C:\\BBS\\ART", 2},
                                   {"C:\\BBS\\ART\\LOGO1.E", 3}}));
  trust_.Refuse("C:\\BBS\\ART\\LOGO1.E");
  EXPECT_TRUE(WeighRunDirectories(config, files_, trust_));

  // The chosen variants, once picked.
  MemoryDirectoryTrust trust;
  // The run check weighs just the first variant, LOGO1.E, so a refusal of LOGO2.E shows up only
  // through the chosen name.
  config.slots[3].source_name = "ART\\LOGO2.E\\VICTIM";
  files_.AddDirectory("C:\\BBS\\ART\\LOGO2.E");
  trust.Refuse("C:\\BBS\\ART\\LOGO2.E");
  EXPECT_TRUE(WeighVariantDirectories(config, files_, trust));
}

}  // namespace
}  // namespace taviko
