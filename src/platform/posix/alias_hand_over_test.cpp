// Aliases one process hands to the processes it starts.
#include "platform/posix/alias_hand_over.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/posix/dos_view.h"
#include "testing/posix/temp_tree.h"

namespace taviko {
namespace {

TEST(HandedAliasesTest, AwkwardNamesSurviveAndBrokenEntriesAreLeftOut) {
  std::vector<HandedAlias> aliases = {
      {"/srv/a b", "SCREEN~1", "screen saver area", 2049, 77},
      {"/srv/100%\tx\ny", "A~1.TXT", "a\tb\nc%d.txt", 0, 18446744073709551615ull},
  };
  std::string text = EncodeHandedAliases(aliases);
  EXPECT_EQ(DecodeHandedAliases(text), aliases);
  EXPECT_EQ(DecodeHandedAliases(text + "\nbroken\n/x\tF~1\tname\t1\tnot a number\n"
                                       "/x\tF~1\ta/b\t1\t2\n/x\tF~1\t%ZZ\t1\t2"),
            aliases);
  EXPECT_TRUE(DecodeHandedAliases("").empty());
}

struct Area {
  TempTree tree;
  Area() {
    for (int i = 0; i < 5000; ++i) tree.File("screenshot" + std::to_string(i) + ".dat");
    tree.File("screen saver area/welcome2.ans", "two");
    tree.File("screen saver area/welcome.ans", "one");
  }
  DosView View() const { return DosView::FromSetting("C=" + tree.root(), tree.root()); }
};

TEST(HandedAliasesTest, AStartedViewFindsTheHandedAliasWithoutReadingTheDirectory) {
  Area area;
  DosView run = area.View();
  ASSERT_EQ(run.HostPath("SCREEN~1\\WELCOME2.ANS"),
            area.tree.Path("screen saver area/welcome2.ans"));
  std::string handed = run.HandOver();
  ASSERT_FALSE(handed.empty());

  DosView child = area.View();
  child.TakeOver(handed);
  EXPECT_EQ(child.HostPath("SCREEN~1\\WELCOME2.ANS"),
            area.tree.Path("screen saver area/welcome2.ans"));
  EXPECT_EQ(child.Target("C:\\SCREEN~1\\WELCOME.ANS")->HostPath(),
            area.tree.Path("screen saver area/welcome.ans"));
  // The run read the directory of 5001 names and the small one; the child
  // only the small one.
  EXPECT_EQ(run.DirectoryReads(), 2);
  EXPECT_EQ(child.DirectoryReads(), 1);
}

TEST(HandedAliasesTest, AHandedAliasIsUsedOnlyWhileItNamesTheSameFile) {
  struct Case {
    const char* name;
    void (*change)(Area&, const DosView&);
  };
  const Case cases[] = {
      {"replaced by another directory",
       [](Area& area, const DosView&) {
         std::filesystem::rename(area.tree.Path("screen saver area"), area.tree.Path("old area"));
         area.tree.File("screen saver area/welcome2.ans", "new");
       }},
      {"gone, another name has the alias now",
       [](Area& area, const DosView&) {
         std::filesystem::rename(area.tree.Path("screen saver area"),
                                 area.tree.Path("screenz area"));
       }},
      {"the process itself changed the directory",
       [](Area& area, const DosView& child) {
         area.tree.File("screen a/welcome2.ans", "earlier");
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
    DosView fresh = area.View();
    EXPECT_EQ(child.HostPath("SCREEN~1\\WELCOME2.ANS"), fresh.HostPath("SCREEN~1\\WELCOME2.ANS"));
    EXPECT_GT(child.DirectoryReads(), 0);
  }
}

}  // namespace
}  // namespace taviko
