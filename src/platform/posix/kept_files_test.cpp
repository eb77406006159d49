#include "platform/posix/kept_files.h"

#include <gtest/gtest.h>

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
  ASSERT_EQ(first->Keep(live, kept_path), KeptHostFiles::Keeping::kKept);
  EXPECT_EQ(kept_path, kept);
  EXPECT_FALSE(Exists(live));
  EXPECT_EQ(Content(kept), "old");

  KeptHostFiles second;
  EXPECT_TRUE(second.TakeLeftOvers(tree.root(), {".taviko-kept-welcome.ans"}).empty());
  tree.File("welcome.ans", "new");
  std::string other;
  EXPECT_EQ(second.Keep(live, other), KeptHostFiles::Keeping::kHeld)
      << "the kept name is held: the new file stays";
  EXPECT_EQ(Content(live), "new");
  EXPECT_EQ(second.Keep(tree.Path("none.ans"), other), KeptHostFiles::Keeping::kVanished);

  first.reset();  // a program that ended without settling
  EXPECT_EQ(second.TakeLeftOvers(tree.root(), {".taviko-kept-welcome.ans"}),
            std::vector<std::string>{".taviko-kept-welcome.ans"});
  EXPECT_EQ(second.PutBack(kept, live), PutBackOutcome::kNameTaken) << "never over a file";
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
  ASSERT_EQ(files.Keep(live, kept), KeptHostFiles::Keeping::kKept);
  EXPECT_EQ(Content(kept), "live") << "the stale one was removed: its name held a file";
  tree.Directory("welcome.ans");
  EXPECT_EQ(files.PutBack(kept, live), PutBackOutcome::kNameBlocked);
  rmdir(live.c_str());
  EXPECT_EQ(files.PutBack(kept, live), PutBackOutcome::kPutBack);
  EXPECT_EQ(Content(live), "live");
  EXPECT_FALSE(Exists(kept));
}

}  // namespace
}  // namespace taviko
