// Aliases one process hands to the processes it starts.
#include "platform/posix/alias_hand_over.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/posix/dos_view.h"
#include "testing/posix/temp_tree.h"

namespace taviko {
namespace {

// The names hold each character that needs escaping, and the numbers include 0 and the largest
// 64-bit value.
TEST(HandedAliasesTest, AwkwardNamesSurviveAndBrokenEntriesAreLeftOut) {
  std::vector<HandedAlias> aliases = {
      {"/srv/a b", "SCREEN~1", "screen saver area", 2049, 77, 2049, 12, 1798000000123456789},
      {"/srv/100%\tx\ny", "A~1.TXT", "a\tb\nc%d.txt", 0, 18446744073709551615ull, 1, 2, 0},
  };
  std::string text = EncodeHandedAliases(aliases);
  EXPECT_EQ(DecodeHandedAliases(text), aliases);
  // Seven broken entries follow the good ones: too few fields, a word for a number, a slash in the
  // host name, an unknown escape, "..", too few fields again, and a negative number.
  EXPECT_EQ(DecodeHandedAliases(text + "\nbroken\n/x\tF~1\tname\t1\tnot a number\t1\t2\t3\n"
                                       "/x\tF~1\ta/b\t1\t2\t3\t4\t5\n/x\tF~1\t%ZZ\t1\t2\t3\t4\t5\n"
                                       "/x\tF~1\t..\t1\t2\t3\t4\t5\n/x\tF~1\tname\t1\t2\n"
                                       "/x\tF~1\tname\t1\t2\t3\t4\t-5"),
            aliases);
  EXPECT_TRUE(DecodeHandedAliases("").empty());
}

// The 5000 screenshots make the root slow to read; the directory among them has a long name that
// the tests reach as SCREEN~1.
struct Area {
  TempTree tree;
  Area() {
    for (int i = 0; i < 5000; ++i) tree.File("screenshot" + std::to_string(i) + ".dat");
    tree.File("screen saver area/welcome2.ans", "two");
    tree.File("screen saver area/welcome.ans", "one");
  }
  // Each call builds a new view, which stands for a separate process.
  DosView View() const { return DosView::FromSetting("C=" + tree.root(), tree.root()); }
};

TEST(HandedAliasesTest, AStartedViewFindsTheHandedAliasWithoutReadingTheDirectory) {
  Area area;
  DosView run = area.View();
  // This lookup makes the run resolve the alias; without it there would be nothing to hand over.
  ASSERT_EQ(run.HostPath("SCREEN~1\\WELCOME2.ANS"),
            area.tree.Path("screen saver area/welcome2.ans"));
  std::string handed = run.HandOver();
  ASSERT_FALSE(handed.empty());

  DosView child = area.View();
  // Comes before the child's first lookup, which would otherwise have to read the large directory.
  child.TakeOver(handed);
  EXPECT_EQ(child.HostPath("SCREEN~1\\WELCOME2.ANS"),
            area.tree.Path("screen saver area/welcome2.ans"));
  // A second file behind the same alias must not add a read to the count below.
  EXPECT_EQ(child.Target("C:\\SCREEN~1\\WELCOME.ANS")->HostPath(),
            area.tree.Path("screen saver area/welcome.ans"));
  // The run read the directory of 5001 names and the small one; the child
  // only the small one.
  EXPECT_EQ(run.DirectoryReads(), 2);
  EXPECT_EQ(child.DirectoryReads(), 1);
}

TEST(HandedAliasesTest, AHandedAliasIsUsedOnlyWhileItNamesTheSameFile) {
  // The change is made after the child has taken the hint over and before it looks anything up.
  struct Case {
    const char* name;
    void (*change)(Area&, const DosView&);
  };
  const Case cases[] = {
      {"replaced by another directory",
       [](Area& area, const DosView&) {
         // The new directory has the name in the hint, but the old one still exists under another
         // name, so their inodes differ.
         std::filesystem::rename(area.tree.Path("screen saver area"), area.tree.Path("old area"));
         area.tree.File("screen saver area/welcome2.ans", "new");
       }},
      {"gone, another name has the alias now",
       [](Area& area, const DosView&) {
         // The host name in the hint no longer exists.
         std::filesystem::rename(area.tree.Path("screen saver area"),
                                 area.tree.Path("screenz area"));
       }},
      {"another program made a name that now has the alias",
       [](Area& area, const DosView&) { area.tree.File("screen a/welcome2.ans", "earlier"); }},
      {"another program renamed the aliased directory away and back",
       [](Area& area, const DosView&) {
         // Afterwards the name and inode are again those of the hint, so it takes the changed time
         // of the parent directory to show that "screen b" has arrived.
         std::filesystem::rename(area.tree.Path("screen saver area"), area.tree.Path("x"));
         area.tree.File("screen b/welcome2.ans", "earlier");
         std::filesystem::rename(area.tree.Path("x"), area.tree.Path("screen saver area"));
       }},
      {"the process itself changed the directory",
       [](Area& area, const DosView& child) {
         area.tree.File("screen a/welcome2.ans", "earlier");
         // Here the view is also told of the new entry, as it would be after creating it itself.
         child.NoteCreated(area.tree.Path("screen a"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Area area;
    DosView run = area.View();
    ASSERT_TRUE(run.HostPath("SCREEN~1\\WELCOME2.ANS"));
    DosView child = area.View();
    child.TakeOver(run.HandOver());
    c.change(area, child);
    // A view without hints reads the directory, so its answer is the reference and the cases need
    // not state one.
    DosView fresh = area.View();
    EXPECT_EQ(child.HostPath("SCREEN~1\\WELCOME2.ANS"), fresh.HostPath("SCREEN~1\\WELCOME2.ANS"));
    EXPECT_GT(child.DirectoryReads(), 0);
  }
}

// Hints that are wrong, made up or meant to mislead: each gives what
// reading the directory gives.
TEST(HandedAliasesTest, AHintThatDoesNotHoldGivesWhatReadingTheDirectoryGives) {
  struct Case {
    const char* name;
    void (*tamper)(Area&, HandedAlias&);
  };
  const Case cases[] = {
      {"an entry the alias cannot be (a link out of the tree)",
       [](Area& area, HandedAlias& alias) {
         // The entry exists, but its name cannot have the form SCREEN~1; following the hint would
         // lead out of the tree.
         std::filesystem::create_directory_symlink("/", area.tree.Path("evil"));
         // The hint is made after the link, so that it holds for the
         // directory as it is now.
         struct stat status {};
         // lstat describes the link itself; stat would follow it and give the identity of "/".
         ASSERT_EQ(lstat(area.tree.Path("evil").c_str(), &status), 0);
         alias.host_name = "evil";
         alias.device = status.st_dev;
         alias.inode = status.st_ino;
         ASSERT_EQ(stat(area.tree.root().c_str(), &status), 0);
         // Seconds and nanoseconds become one number: 1798000000 s and 123456789 ns give
         // 1798000000123456789.
         alias.directory_changed =
             static_cast<unsigned long long>(status.st_ctim.tv_sec) * 1'000'000'000 +
             status.st_ctim.tv_nsec;
       }},
      {"a change time the directory does not have",
       [](Area&, HandedAlias& alias) { alias.directory_changed += 1; }},
      {"another directory's identity",
       [](Area& area, HandedAlias& alias) {
         struct stat status {};
         ASSERT_EQ(stat(area.tree.Path("screen saver area").c_str(), &status), 0);
         // The path still names the root, whose inode is no longer the one in the hint.
         alias.directory_inode = status.st_ino;
       }},
      {"another directory's path",
       [](Area& area, HandedAlias& alias) {
         // The reverse of the case above: the identity is still that of the root, but the path
         // names a subdirectory.
         alias.directory = area.tree.Path("screen saver area");
       }},
      {"a file that is not the entry named", [](Area&, HandedAlias& alias) { alias.inode += 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Area area;
    DosView run = area.View();
    ASSERT_TRUE(run.HostPath("SCREEN~1\\WELCOME2.ANS"));
    std::vector<HandedAlias> handed = DecodeHandedAliases(run.HandOver());
    // WELCOME2.ANS is no ~ form, so the lookup leaves one alias to tamper with.
    ASSERT_EQ(handed.size(), 1u);
    c.tamper(area, handed[0]);
    DosView child = area.View();
    // Encoded again, so that the altered hint enters the view the same way as a real one.
    child.TakeOver(EncodeHandedAliases(handed));
    DosView fresh = area.View();
    EXPECT_EQ(child.HostPath("SCREEN~1\\WELCOME2.ANS"), fresh.HostPath("SCREEN~1\\WELCOME2.ANS"));
    // Names the expected path outright, since two views that both failed would also compare equal.
    EXPECT_EQ(child.HostPath("SCREEN~1"), area.tree.Path("screen saver area"));
    // Equal counts show that the hint saved no read, so it was not used.
    EXPECT_EQ(child.DirectoryReads(), fresh.DirectoryReads());
  }
}

// A run that changes the directory of an alias itself hands nothing over
// for it: what it would hand over no longer holds for the directory as
// the started process finds it.
TEST(HandedAliasesTest, ARunHandsOverNothingForADirectoryThatChangedSinceItLooked) {
  Area area;
  DosView run = area.View();
  ASSERT_TRUE(run.HostPath("SCREEN~1\\WELCOME2.ANS"));
  // The new name has nothing to do with SCREEN~1, but any new entry alters the directory's change
  // time, and that is enough to withhold the alias.
  area.tree.File("later.txt");
  EXPECT_EQ(run.HandOver(), "");
}

}  // namespace
}  // namespace taviko
