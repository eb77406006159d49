#include "platform/posix/kept_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/name_owner.h"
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

// A process number that no process has now: a child's that has ended.
std::uint64_t EndedProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return static_cast<std::uint64_t>(child);
}

// Each keep takes a name of its own that carries this process; another
// program takes a left-over kept file only when its owner is provably gone
// (a process of this host that no longer runs), never one of a running
// process, nor a new one of another host (however old the time in its
// name), nor what is no regular file.
TEST(KeptHostFilesTest, OnlyKeptFilesWhoseOwnerIsGoneAreLeftOver) {
  TempTree tree;
  tree.File("welcome.ans", "old");
  std::string live = tree.Path("welcome.ans");
  KeptHostFiles first;
  std::string kept_path;
  std::string why;
  ASSERT_EQ(first.Keep(live, kept_path, why), KeptHostFiles::Keeping::kKept);
  EXPECT_FALSE(Exists(live));
  EXPECT_EQ(Content(kept_path), "old");
  std::string kept_name = kept_path.substr(kept_path.rfind('/') + 1);
  std::optional<KeptName> parsed = ParseKeptName(kept_name);
  ASSERT_TRUE(parsed && parsed->owner) << kept_name;
  EXPECT_EQ(parsed->original, "welcome.ans");
  EXPECT_EQ(parsed->owner->pid, static_cast<std::uint64_t>(getpid()));
  tree.File("welcome.ans", "new");
  std::string second_path;
  ASSERT_EQ(first.Keep(live, second_path, why), KeptHostFiles::Keeping::kKept);
  EXPECT_NE(second_path, kept_path) << "never one name twice";

  NameOwner me = ThisProcessOwner();
  pid_t running = fork();
  if (running == 0) {
    pause();
    _exit(0);
  }
  const std::string gone = KeptHostName("a.ans", {me.host, EndedProcess(), me.made}, "Gone01");
  const std::string alive =
      KeptHostName("b.ans", {me.host, static_cast<std::uint64_t>(running), me.made}, "Alive1");
  const std::string away = KeptHostName("c.ans", {"another-host", 7, me.made - 3600}, "Away01");
  const std::string directory = KeptHostName("d.ans", {me.host, EndedProcess(), me.made}, "Dir001");
  for (const std::string& name : {gone, alive, away}) tree.File(name, "left");
  tree.Directory(directory);
  KeptHostFiles second;
  EXPECT_EQ(second.TakeLeftOvers(tree.root(), {kept_name, gone, alive, away, directory}),
            std::vector<std::string>{gone});
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  EXPECT_EQ(second.PutBack(tree.Path(gone), tree.Path("a.ans")).outcome, PutBackOutcome::kPutBack);
  EXPECT_EQ(Content(tree.Path("a.ans")), "left");
}

// Whatever holds the kept name (it is this process's, so only a planted
// one), the live file is not moved, nothing is removed, and the reason is
// said.
TEST(KeptHostFilesTest, AKeptNameTakenByAnythingLeavesTheFileInPlace) {
  for (const char* blocker : {"directory", "dangling link"}) {
    SCOPED_TRACE(blocker);
    TempTree tree;
    tree.File("welcome.ans", "live");
    NameOwner me = ThisProcessOwner();
    // The time in the name is the keep's own: every second about now.
    for (std::int64_t made = me.made - 1; made <= me.made + 3; ++made) {
      std::string name = KeptHostName("welcome.ans", {me.host, me.pid, made}, "Fixed1");
      if (std::string(blocker) == "directory") {
        tree.Directory(name);
      } else {
        ASSERT_EQ(symlink(tree.Path("none").c_str(), tree.Path(name).c_str()), 0);
      }
    }
    KeptHostFiles files([] { return std::string("Fixed1"); });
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
