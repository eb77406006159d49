/*
 * Runs the host file system over real files, directories, pipes and links in a temporary tree that
 * serves as drive C:, and checks what a caller sees through DOS paths. Each test fills a tree,
 * opens the file system over it with HostOver and then compares the answers with the host side,
 * mostly through TempTree. Refusals come in two forms: opening and deleting raise an error, whose
 * kind KindOf makes comparable, while searching, looking and copying answer with an empty result
 * or an outcome. The last test also adds files after opening, to show that their arrival changes
 * the answer.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <iterator>

#include "base/run_error.h"
#include "platform/kept_names.h"
#include "platform/name_owner.h"
#include "platform/posix/dos_view.h"
#include "testing/kind_of.h"
#include "testing/posix/temp_tree.h"

namespace taviko {
namespace {

// The tree's root is both drive C: and the second argument, so "s/live.ans" in the tree is
// C:\S\LIVE.ANS and the current directory of C: is the root, which reads as "".
std::unique_ptr<FileSystem> HostOver(const TempTree& tree) {
  return OpenHostFileSystem(DosView::FromSetting("C=" + tree.root(), tree.root()));
}

TEST(HostFileSystemTest, FindsTheOrdinaryFilesThatAPatternSelects) {
  TempTree tree;
  for (const char* name : {"welcome.ans", "WELCOME1.ANS", "welcome.asc", "welcome", "welcome.html",
                           ".welcome.ans", "welcomex", "welcome.htm"})
    tree.File("s/" + std::string(name));
  // FindFiles filters out hidden, system and directory entries but not read-only ones, so this
  // file is expected among the matches; refusing it is left to Delete.
  tree.File("s/welcome.txt", "x", 0444);
  tree.Directory("s/welcome.d");
  ASSERT_EQ(mkfifo(tree.Path("s/welcome.p").c_str(), 0644), 0);
  std::unique_ptr<FileSystem> files = HostOver(tree);
  using Names = std::vector<std::string>;
  // WELCOME.HTM here is welcome.htm. The longer welcome.html has only the alias WELCOM~1.HTM,
  // whose base name differs from WELCOME, so this pattern passes it by.
  EXPECT_EQ(files->FindFiles("C:\\S\\WELCOME.*"),
            (Names{"WELCOME", "WELCOME.ANS", "WELCOME.ASC", "WELCOME.HTM", "WELCOME.TXT"}));
  EXPECT_EQ(files->FindFiles("c:/s/welcome.htm"), (Names{"WELCOME.HTM"}));
  // Each question mark stands for at most one character: WELCOM? covers the seven letters of
  // WELCOME but not the eight characters of WELCOME1.
  EXPECT_EQ(files->FindFiles("C:\\S\\WELCOM?.AN?"), (Names{"WELCOME.ANS"}));
  EXPECT_EQ(files->FindFiles("C:\\S\\*.ANS"), (Names{"WELCOME.ANS", "WELCOME1.ANS"}));
  // A pattern without an extension selects only names without one, so WELCOME and WELCOMEX match
  // while WELCOME.ANS does not.
  EXPECT_EQ(files->FindFiles("C:\\S\\*"), (Names{"WELCOME", "WELCOMEX"}));
  EXPECT_EQ(files->FindFiles("C:\\S\\WELCOM~1.HTM"), (Names{"WELCOM~1.HTM"}));
  EXPECT_EQ(files->FindFiles("C:\\S\\WELCOME.D"), Names{});
  EXPECT_EQ(files->FindFiles("C:\\S\\WELCOME.P"), Names{});
  // A missing directory gives an empty list, not an error, unlike OpenForReading, which raises
  // kPathNotFound for it.
  EXPECT_EQ(files->FindFiles("C:\\NONE\\*.*"), Names{});
  // With nothing after the last backslash the pattern is empty, and FindFiles returns before it
  // asks the view.
  EXPECT_EQ(files->FindFiles("C:\\S\\"), Names{});
}

TEST(HostFileSystemTest, DeletesWritableFilesAndRefusesTheRest) {
  TempTree tree;
  tree.File("s/live.ans");
  tree.File("s/locked.ans", "x", 0444);
  tree.Directory("s/folder");
  ASSERT_EQ(mkfifo(tree.Path("s/pipe").c_str(), 0644), 0);
  // No search comes before these deletions, so Delete has no remembered host path and finds each
  // entry through the view. It then checks the type and mode itself, because unlink goes by the
  // directory's permissions and would remove a 0444 file.
  std::unique_ptr<FileSystem> files = HostOver(tree);
  files->Delete("C:\\S\\LIVE.ANS");
  EXPECT_FALSE(tree.Exists("s/live.ans"));
  // Read-only by its permission bits, also for root.
  EXPECT_EQ(KindOf([&] { files->Delete("C:\\S\\LOCKED.ANS"); }), ErrorKind::kPathFileAccessError);
  EXPECT_TRUE(tree.Exists("s/locked.ans"));
  EXPECT_EQ(KindOf([&] { files->Delete("C:\\S\\FOLDER"); }), ErrorKind::kPathFileAccessError);
  EXPECT_EQ(KindOf([&] { files->Delete("C:\\S\\PIPE"); }), ErrorKind::kPathFileAccessError);
  EXPECT_TRUE(tree.Exists("s/pipe"));
  EXPECT_EQ(KindOf([&] { files->Delete("C:\\S\\LIVE.ANS"); }), ErrorKind::kFileNotFound);
  // Delete reports a missing directory as kFileNotFound too; only opening tells the two cases
  // apart.
  EXPECT_EQ(KindOf([&] { files->Delete("C:\\NONE\\LIVE.ANS"); }), ErrorKind::kFileNotFound);
}

// A symbolic link is an ordinary file as a name, whatever it leads to: it
// matches, is deleted as a link and shows as a link, and what it leads to
// stays as it was. Directories between are still followed.
TEST(HostFileSystemTest, ALinkIsDeletedAsALinkNeverFollowed) {
  TempTree tree;
  tree.File("outside/secret.txt", "root's");
  tree.Directory("s");
  ASSERT_EQ(mkfifo(tree.Path("outside/pipe").c_str(), 0644), 0);
  // The targets are a directory, a plain file, a device, a pipe and nothing at all. Without the
  // link test in FindFiles, those whose target counts as a directory or system entry would drop
  // out of the search.
  const std::pair<const char*, std::string> links[] = {
      {"s/welcome.dir", tree.Path("outside")},
      {"s/welcome.fil", tree.Path("outside/secret.txt")},
      {"s/welcome.dev", "/dev/null"},
      {"s/welcome.fif", tree.Path("outside/pipe")},
      {"s/welcome.non", tree.Path("outside/none")},
  };
  for (const auto& [name, target] : links)
    ASSERT_EQ(symlink(target.c_str(), tree.Path(name).c_str()), 0) << name;
  ASSERT_EQ(symlink(tree.Path("outside").c_str(), tree.Path("s/inside").c_str()), 0);
  std::unique_ptr<FileSystem> files = HostOver(tree);
  EXPECT_EQ(files->FindFiles("C:\\S\\WELCOME.*"),
            (std::vector<std::string>{"WELCOME.DEV", "WELCOME.DIR", "WELCOME.FIF", "WELCOME.FIL",
                                      "WELCOME.NON"}));
  // Look reports the kind of the target and sets the link flag beside it, so a caller that must
  // not follow links has to check the flag and not the kind alone.
  FileEntry to_directory = files->Look("C:\\S\\WELCOME.DIR");
  EXPECT_TRUE(to_directory.link);
  EXPECT_EQ(to_directory.kind, FileEntry::Kind::kDirectory);
  EXPECT_EQ(files->Look("C:\\S\\INSIDE\\SECRET.TXT").kind, FileEntry::Kind::kFile);
  for (const auto& [name, target] : links) {
    // Drops the leading "s/", so "s/welcome.dir" becomes "welcome.dir" and then WELCOME.DIR.
    std::string dos_name = std::string(name).substr(2);
    for (char& c : dos_name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    files->Delete("C:\\S\\" + dos_name);
    struct stat status {};
    // lstat asks about the link itself. stat would also fail for a link that is still there but
    // leads nowhere, such as welcome.non.
    EXPECT_NE(lstat(tree.Path(name).c_str(), &status), 0) << name;
  }
  EXPECT_TRUE(tree.Exists("outside/secret.txt"));
  EXPECT_TRUE(tree.Exists("outside/pipe"));
  EXPECT_TRUE(tree.Exists("outside"));
}

TEST(HostFileSystemTest, DeletesEveryMatchAmongManyFiles) {
  TempTree tree;
  // These names are too long for 8.3 and differ only in their number, so each needs an alias of
  // its own. A repeated alias would keep just the first host path in the search's memory.
  for (int i = 0; i < 3000; ++i) tree.File("many/file number " + std::to_string(i) + ".dat");
  tree.File("many/keep.txt");
  std::unique_ptr<FileSystem> files = HostOver(tree);
  std::vector<std::string> names = files->FindFiles("C:\\MANY\\*.DAT");
  ASSERT_EQ(names.size(), 3000u);
  for (const std::string& name : names) files->Delete("C:\\MANY\\" + name);
  // This second search shows that the view was told of each removal and offers no deleted name
  // again.
  EXPECT_EQ(files->FindFiles("C:\\MANY\\*.*"), std::vector<std::string>{"KEEP.TXT"});
}

TEST(HostFileSystemTest, OpensFilesForReadingThroughTheirDosNames) {
  TempTree tree;
  tree.File("Config Files/taviko.cfg", "content");
  tree.Directory("folder");
  ASSERT_EQ(mkfifo(tree.Path("pipe").c_str(), 0644), 0);
  std::unique_ptr<FileSystem> files = HostOver(tree);
  std::unique_ptr<ReadStream> stream = files->OpenForReading("C:\\CONFIG~1\\TAVIKO.CFG");
  char buffer[16];
  ASSERT_EQ(stream->Read(buffer, sizeof buffer), 7u);
  EXPECT_EQ(std::string(buffer, 7), "content");
  // Zero bytes marks the end of the file; a failed read raises an error instead.
  EXPECT_EQ(stream->Read(buffer, sizeof buffer), 0u);
  stream->Close();
  EXPECT_EQ(KindOf([&] { files->OpenForReading("C:\\CONFIG~1\\OTHER.CFG"); }),
            ErrorKind::kFileNotFound);
  EXPECT_EQ(KindOf([&] { files->OpenForReading("C:\\NONE\\OTHER.CFG"); }),
            ErrorKind::kPathNotFound);
  EXPECT_EQ(KindOf([&] { files->OpenForReading("C:\\FOLDER"); }), ErrorKind::kPathFileAccessError);
  // A pipe is never waited on.
  EXPECT_EQ(KindOf([&] { files->OpenForReading("C:\\PIPE"); }), ErrorKind::kPathFileAccessError);
  EXPECT_EQ(files->HostPath("C:\\CONFIG~1\\TAVIKO.CFG"), tree.Path("Config Files/taviko.cfg"));
  EXPECT_EQ(files->CurrentDirectory('C'), "");
  EXPECT_EQ(KindOf([&] { files->CurrentDirectory('Q'); }), ErrorKind::kDeviceUnavailable);
}

TEST(HostFileSystemTest, LooksAtEntriesThroughTheirDosNames) {
  TempTree tree;
  tree.File("s/Logo.gif");
  tree.File("s/locked.gif", "x", 0444);
  tree.File("s/.profile");
  tree.Directory("s/Folder");
  ASSERT_EQ(mkfifo(tree.Path("s/pipe").c_str(), 0644), 0);
  ASSERT_EQ(symlink(tree.Path("s/nowhere").c_str(), tree.Path("s/dangling").c_str()), 0);
  std::unique_ptr<FileSystem> files = HostOver(tree);
  auto look = [&](const std::string& path) {
    FileEntry entry = files->Look(path);
    // Indexed by the number of the kind, so the order of these words must follow FileEntry::Kind.
    const char* kinds[] = {"none", "file", "directory", "other"};
    return std::string(kinds[static_cast<int>(entry.kind)]) + " " + entry.host_name +
           (entry.read_only ? " r" : "") + (entry.hidden ? " h" : "");
  };
  EXPECT_EQ(look("C:\\S\\LOGO.GIF"), "file Logo.gif");
  EXPECT_EQ(look("c:/s/locked.gif"), "file locked.gif r");
  EXPECT_EQ(look("C:\\S\\PROFIL~1"), "file .profile h");
  EXPECT_EQ(look("C:\\S\\FOLDER"), "directory Folder");
  EXPECT_EQ(look("C:\\S"), "directory s");
  EXPECT_EQ(look("C:\\"), "directory ");
  EXPECT_EQ(look("C:\\S\\PIPE"), "other pipe");
  // A link that leads nowhere still counts as an entry, of kind other, whereas a missing name
  // gives none with an empty host name.
  EXPECT_EQ(look("C:\\S\\DANGLING"), "other dangling");
  EXPECT_EQ(look("C:\\S\\MISSING.GIF"), "none ");
  EXPECT_EQ(look("C:\\NONE\\LOGO.GIF"), "none ");
  // The identity is made of device and inode, so the spelling of the path does not affect it.
  EXPECT_EQ(files->Look("C:\\S\\LOGO.GIF").identity, files->Look("c:\\s\\logo.gif").identity);
  EXPECT_NE(files->Look("C:\\S\\LOGO.GIF").identity, files->Look("C:\\S\\LOCKED.GIF").identity);
}

TEST(HostFileSystemTest, WritesACopyUnderTheGivenHostName) {
  TempTree tree;
  tree.File("art/logo1.gif", "one,");
  tree.File("art/Logo2.gif", "two");
  tree.File("art/Live.gif", "old");
  tree.Directory("My Copies");
  std::unique_ptr<FileSystem> files = HostOver(tree);
  // The sources are joined in the order given: "one," followed by "two" makes "one,two".
  EXPECT_EQ(
      files->WriteCopy("C:\\MYCOPI~1", "joined.gif", {"C:\\ART\\LOGO1.GIF", "C:\\ART\\LOGO2.GIF"}),
      WriteOutcome::kDone);
  std::ifstream joined(tree.Path("My Copies/joined.gif"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(joined), {}), "one,two");
  // The target exists already, so this copy replaces its content, and the next line checks that
  // the view still finds it under the same host name.
  EXPECT_EQ(files->WriteCopy("C:\\ART", "Live.gif", {"C:\\ART\\LOGO2.GIF"}), WriteOutcome::kDone);
  EXPECT_EQ(files->Look("C:\\ART\\LIVE.GIF").host_name, "Live.gif");
  std::ifstream live(tree.Path("art/Live.gif"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(live), {}), "two");
  EXPECT_EQ(files->WriteCopy("C:\\ART", "x.gif", {"C:\\ART\\MISSING.GIF"}),
            WriteOutcome::kSourceUnreadable);
  EXPECT_EQ(files->WriteCopy("C:\\NONE", "x.gif", {"C:\\ART\\LOGO1.GIF"}), WriteOutcome::kFailed);
  // The copy that failed for its missing source must not leave an empty or partial file under the
  // target name.
  EXPECT_FALSE(tree.Exists("art/x.gif"));
}

// Another run that still runs and keeps a file of the same name (any
// letter case) is rotating that name; one whose owner is gone, another
// name's, and this run's own kept file are no such run.
TEST(HostFileSystemTest, TellsWhetherAnotherRunKeepsAFileOfTheSameName) {
  TempTree tree;
  tree.File("welcome.ans", "live");
  std::unique_ptr<FileSystem> files = HostOver(tree);
  std::string live = "C:\\WELCOME.ANS";
  KeepResult kept = files->Keep(live);
  ASSERT_EQ(kept.kind, KeepResult::Kind::kKept) << kept.why;
  EXPECT_FALSE(files->AnotherRunKeeps(kept.kept));
  // The names made below borrow this process's host and third owner field, so the owners differ
  // from this run only in their process number.
  NameOwner me = ThisProcessOwner();
  // Yields the number of a process that has surely ended. waitpid is needed because an ended child
  // keeps its number until it is reaped, and _exit keeps the child from running the test program's
  // own exit work.
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  tree.File(KeptHostName("WELCOME.ANS", {me.host, static_cast<std::uint64_t>(ended), me.made}, "A"),
            "gone");
  // Process 1 runs, so only the different original name keeps this file from counting.
  tree.File(KeptHostName("welcome.txt", {me.host, 1, me.made}, "B"), "another name");
  EXPECT_FALSE(files->AnotherRunKeeps(kept.kept));
  // Differs from the live name only in letter case and has a running owner, so this file alone
  // turns the answer from false to true.
  tree.File(KeptHostName("Welcome.Ans", {me.host, 1, me.made}, "C"), "running");
  EXPECT_TRUE(files->AnotherRunKeeps(kept.kept)) << "process 1 runs";
}

}  // namespace
}  // namespace taviko
