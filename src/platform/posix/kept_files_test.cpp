#include "platform/posix/kept_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "testing/posix/temp_tree.h"

namespace taviko {
namespace {

std::string Content(const std::string& path) {
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Two programs keeping files in one directory: what one holds, the other
// neither takes as a left-over one nor keeps again; what one lets go of
// without settling (it was killed) the other takes.
TEST(KeptHostFilesTest, AHeldKeptFileIsNoLeftOverOneAndBlocksAnotherKeep) {
  TempTree tree;
  tree.File("welcome.ans", "old");
  std::string live = tree.Path("welcome.ans");
  std::string kept = tree.Path(".taviko-kept-welcome.ans");
  auto first = std::make_unique<KeptHostFiles>();
  std::string kept_path;
  std::string why;
  ASSERT_EQ(first->Keep(live, kept_path, why), KeptHostFiles::Keeping::kKept);
  EXPECT_EQ(kept_path, kept);
  EXPECT_FALSE(Exists(live));
  EXPECT_EQ(Content(kept), "old");

  KeptHostFiles second;
  EXPECT_TRUE(second.TakeLeftOvers(tree.root(), {".taviko-kept-welcome.ans"}).empty());
  tree.File("welcome.ans", "new");
  std::string other;
  EXPECT_EQ(second.Keep(live, other, why), KeptHostFiles::Keeping::kHeld)
      << "the kept name is held: the new file stays";
  EXPECT_EQ(Content(live), "new");
  EXPECT_EQ(second.Keep(tree.Path("none.ans"), other, why), KeptHostFiles::Keeping::kVanished);

  first.reset();  // a program that ended without settling
  EXPECT_EQ(second.TakeLeftOvers(tree.root(), {".taviko-kept-welcome.ans"}),
            std::vector<std::string>{".taviko-kept-welcome.ans"});
  EXPECT_EQ(second.PutBack(kept, live).outcome, PutBackOutcome::kNameTaken) << "never over a file";
  EXPECT_EQ(Content(live), "new");
  second.Remove(kept);
  EXPECT_FALSE(Exists(kept));
}

TEST(KeptHostFilesTest, PutsBackOnlyIntoAnEmptyNameAndKeepsOverALeftOverOne) {
  TempTree tree;
  tree.File("welcome.ans", "live");
  tree.File(".taviko-kept-welcome.ans", "stale");  // left by a killed program
  std::string live = tree.Path("welcome.ans");
  KeptHostFiles files;
  std::string kept;
  std::string why;
  ASSERT_EQ(files.Keep(live, kept, why), KeptHostFiles::Keeping::kKept);
  EXPECT_EQ(Content(kept), "live") << "the stale one was removed: its name held a file";
  tree.Directory("welcome.ans");
  EXPECT_EQ(files.PutBack(kept, live).outcome, PutBackOutcome::kNameBlocked);
  rmdir(live.c_str());
  EXPECT_EQ(files.PutBack(kept, live).outcome, PutBackOutcome::kPutBack);
  EXPECT_EQ(Content(live), "live");
  EXPECT_FALSE(Exists(kept));
}

// Whatever takes the kept name, the live file is not moved (and nothing is
// removed); the reason is said.
TEST(KeptHostFilesTest, AKeptNameTakenByAnythingLeavesTheFileInPlace) {
  for (const char* blocker : {"directory", "dangling link"}) {
    SCOPED_TRACE(blocker);
    TempTree tree;
    tree.File("welcome.ans", "live");
    std::string kept_name = tree.Path(".taviko-kept-welcome.ans");
    if (std::string(blocker) == "directory") {
      tree.Directory(".taviko-kept-welcome.ans");
    } else {
      ASSERT_EQ(symlink(tree.Path("none").c_str(), kept_name.c_str()), 0);
    }
    KeptHostFiles files;
    std::string kept;
    std::string why;
    EXPECT_EQ(files.Keep(tree.Path("welcome.ans"), kept, why), KeptHostFiles::Keeping::kHeld);
    EXPECT_EQ(Content(tree.Path("welcome.ans")), "live");
    EXPECT_NE(why.find("is taken"), std::string::npos) << why;
  }
}

// The name is weighed as a name: only another regular file there, opened
// and compared, lets the kept file go; a link (to a file or to nothing), a
// FIFO (never waited on), a directory or a second link of the kept file
// itself leave it kept with what holds the name said.
TEST(KeptHostFilesTest, OnlyAnotherRegularFileCountsAsTheReplacement) {
  struct Case {
    const char* what;
    PutBackOutcome outcome;
    const char* why;
  };
  const Case cases[] = {
      {"file", PutBackOutcome::kNameTaken, ""},
      {"link to a file", PutBackOutcome::kNameBlocked, "its name holds a symbolic link"},
      {"dangling link", PutBackOutcome::kNameBlocked, "its name holds a symbolic link"},
      {"fifo", PutBackOutcome::kNameBlocked, "its name holds a FIFO"},
      {"directory", PutBackOutcome::kNameBlocked, "its name holds a directory"},
      {"hard link", PutBackOutcome::kNameBlocked,
       "its name holds the kept file itself (a second link)"},
      {"nothing", PutBackOutcome::kPutBack, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    tree.File("welcome.ans", "old");
    tree.File("target.txt", "target");
    std::string live = tree.Path("welcome.ans");
    KeptHostFiles files;
    std::string kept;
    std::string why;
    ASSERT_EQ(files.Keep(live, kept, why), KeptHostFiles::Keeping::kKept);
    std::string what = c.what;
    if (what == "file") tree.File("welcome.ans", "new");
    if (what == "link to a file") {
      ASSERT_EQ(symlink(tree.Path("target.txt").c_str(), live.c_str()), 0);
    }
    if (what == "dangling link") {
      ASSERT_EQ(symlink(tree.Path("none").c_str(), live.c_str()), 0);
    }
    if (what == "fifo") {
      ASSERT_EQ(mkfifo(live.c_str(), 0644), 0);
    }
    if (what == "directory") tree.Directory("welcome.ans");
    if (what == "hard link") {
      ASSERT_EQ(link(kept.c_str(), live.c_str()), 0);
    }
    PutBackResult result = files.PutBack(kept, live);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.why, c.why);
    EXPECT_EQ(Exists(kept), c.outcome != PutBackOutcome::kPutBack);
    EXPECT_EQ(Content(tree.Path("target.txt")), "target");
  }
}

}  // namespace
}  // namespace taviko
