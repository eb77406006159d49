#include "platform/posix/name_holders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/kept_names.h"
#include "platform/posix/dos_view.h"
#include "platform/posix/host_directory.h"
#include "testing/posix/temp_tree.h"

namespace taviko {
namespace {

std::string Content(const TempTree& tree, const std::string& relative) {
  std::ifstream file(tree.Path(relative));
  return std::string(std::istreambuf_iterator<char>(file), {});
}

const char* OutcomeName(PutBackOutcome outcome) {
  switch (outcome) {
    case PutBackOutcome::kPutBack:
      return "put back";
    case PutBackOutcome::kNameTaken:
      return "taken";
    case PutBackOutcome::kNameBlocked:
      return "blocked";
    case PutBackOutcome::kGone:
      return "gone";
    case PutBackOutcome::kFailed:
      break;
  }
  return "failed";
}

// Each live file is kept, then its name is filled (or not) by another
// program, then put back: only into a name that no spelling of the same
// DOS name holds, whether the directory is small (read) or large (its
// spellings asked), and settling a few names in the large one reads none.
TEST(NameHoldersTest, PutsBackOnlyWhereNoSpellingOfTheNameHoldsAnything) {
  struct Case {
    const char* host_name;  // the live file, "old" in it
    const char* dos_name;   // how the deletion reaches it
    const char* filled;     // what another program makes meanwhile ("" for nothing)
    const char* kind;       // "file", "directory", "link", "dangling"
    const char* outcome;
  };
  const Case cases[] = {
      {"w.ans", "W.ANS", "", "", "put back"},
      {"x.ans", "X.ANS", "X.ANS", "file", "taken"},
      {"Y.ans", "Y.ANS", "Y.ans", "file", "taken"},
      {"z.ans", "Z.ANS", "Z.aNs", "directory", "blocked"},
      // A link is weighed as a link: no replacement, whatever it leads to.
      {"q.ans", "Q.ANS", "Q.ANS", "link", "blocked"},
      {"v.ans", "V.ANS", "v.ANS", "dangling", "blocked"},
      // Long names kept through their alias, each the first when it is
      // kept: after them the alias names another long name, and the own
      // name of the second is empty all the same.
      {"123456777.a", "123456~1.A", "123456777.A", "file", "taken"},
      {"123456788.a", "123456~1.A", "", "", "put back"},
  };
  for (int others : {0, 2000}) {
    SCOPED_TRACE(others);
    TempTree tree;
    for (int i = 0; i < others; ++i) tree.File("d/file number " + std::to_string(i) + ".dat");
    tree.File("d/123456789.a", "other long name");
    tree.File("d/target.txt");
    for (const Case& c : cases) tree.File(std::string("d/") + c.host_name, "old");
    DosView view = DosView::FromSetting("C=" + tree.root(), tree.root());
    std::unique_ptr<FileSystem> files = OpenHostFileSystem(view);
    std::vector<KeptFile> kept;
    for (const Case& c : cases) {
      KeepResult one = files->Keep(std::string("C:\\D\\") + c.dos_name);
      ASSERT_EQ(one.kind, KeepResult::Kind::kKept) << c.host_name;
      EXPECT_EQ(OriginalHostName(one.kept.hidden_name), c.host_name);
      kept.push_back(one.kept);
    }
    for (const Case& c : cases) {
      std::string filled = tree.Path(std::string("d/") + c.filled);
      std::string kind = c.kind;
      if (kind == "file") tree.File(std::string("d/") + c.filled, "new");
      if (kind == "directory") tree.Directory(std::string("d/") + c.filled);
      if (kind == "link") {
        ASSERT_EQ(symlink(tree.Path("d/target.txt").c_str(), filled.c_str()), 0);
      }
      if (kind == "dangling") {
        ASSERT_EQ(symlink(tree.Path("d/none").c_str(), filled.c_str()), 0);
      }
    }
    int reads = DirectoryNameReads();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      EXPECT_STREQ(OutcomeName(files->PutBack(kept[i]).outcome), c.outcome) << c.host_name;
      std::string put = std::string("d/") + c.host_name;
      if (std::string(c.outcome) == "put back") {
        EXPECT_EQ(Content(tree, put), "old") << put;
      } else {
        EXPECT_TRUE(tree.Exists("d/" + kept[i].hidden_name)) << put;
      }
    }
    EXPECT_EQ(DirectoryNameReads() - reads, others > 0 ? 0 : 1)
        << "a large directory's spellings are asked, a small one is read once";
    EXPECT_EQ(Content(tree, "d/123456789.a"), "other long name");
  }
}

// A wildcard that keeps hundreds of files among thousands, none of them
// replaced: all come back, the directory read once for them all and not
// once for each.
TEST(NameHoldersTest, ManyKeptFilesAreSettledInOneRead) {
  TempTree tree;
  for (int i = 0; i < 3000; ++i) tree.File("d/file" + std::to_string(i) + ".dat");
  for (int i = 1; i <= 400; ++i) tree.File("d/WELCOME." + std::to_string(i), std::to_string(i));
  tree.File("d/welcome.X", "x");
  std::unique_ptr<FileSystem> files =
      OpenHostFileSystem(DosView::FromSetting("C=" + tree.root(), tree.root()));
  std::vector<KeptFile> kept;
  for (const std::string& name : files->FindFiles("C:\\D\\WELCOME.*"))
    if (KeepResult one = files->Keep("C:\\D\\" + name); one.kind == KeepResult::Kind::kKept)
      kept.push_back(one.kept);
  ASSERT_EQ(kept.size(), 401u);
  tree.File("d/WELCOME.X", "new");
  int reads = DirectoryNameReads();
  int put_back = 0;
  for (const KeptFile& one : kept) {
    PutBackOutcome outcome = files->PutBack(one).outcome;
    if (outcome == PutBackOutcome::kPutBack) ++put_back;
    if (one.hidden_name == ".taviko-kept-welcome.X") {
      EXPECT_EQ(outcome, PutBackOutcome::kNameTaken);
    }
  }
  EXPECT_EQ(put_back, 400);
  EXPECT_EQ(DirectoryNameReads() - reads, 1);
  EXPECT_EQ(Content(tree, "d/WELCOME.400"), "400");
}

TEST(NameHoldersTest, CountsTheSpellingsOfAName) {
  EXPECT_EQ(SpellingCount("w.ans", 1000), 16u);
  EXPECT_EQ(SpellingCount("123456788.a", 1000), 2u) << "a long name: its letters";
  EXPECT_EQ(SpellingCount("Welcome Screen.ans", 1000), 1001u) << "no more than asked";
}

}  // namespace
}  // namespace taviko
