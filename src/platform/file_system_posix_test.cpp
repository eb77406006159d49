/*
 * Checks the host file system against real temporary trees reached through DOS paths. Each test
 * fills a TempTree, maps drive C to its root through HostOver, then searches, deletes or reads by
 * DOS names and compares the outcome with the tree. Directories and pipes serve as entries that
 * are not ordinary files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/run_error.h"
#include "platform/dos_view_posix.h"
#include "platform/file_system.h"
#include "platform/temp_tree.h"
#include "testing/kind_of.h"

namespace taviko {
namespace {

std::unique_ptr<FileSystem> HostOver(const TempTree& tree) {
  return OpenHostFileSystem(DosView::FromSetting("C=" + tree.root(), tree.root()));
}

TEST(HostFileSystemTest, FindsTheOrdinaryFilesThatAPatternSelects) {
  TempTree tree;
  // welcome.html has a four-letter extension and so no 8.3 name of its own; below it is found only
  // as WELCOM~1.HTM, which WELCOME.* does not match.
  for (const char* name : {"welcome.ans", "WELCOME1.ANS", "welcome.asc", "welcome", "welcome.html",
                           ".welcome.ans", "welcomex", "welcome.htm"})
    tree.File("s/" + std::string(name));
  tree.File("s/welcome.txt", "x", 0444);
  tree.Directory("s/welcome.d");
  ASSERT_EQ(mkfifo(tree.Path("s/welcome.p").c_str(), 0644), 0);
  std::unique_ptr<FileSystem> files = HostOver(tree);
  using Names = std::vector<std::string>;
  // WELCOME.* also selects the name without an extension and the read-only WELCOME.TXT, but
  // neither the directory welcome.d nor the pipe welcome.p.
  EXPECT_EQ(files->FindFiles("C:\\S\\WELCOME.*"),
            (Names{"WELCOME", "WELCOME.ANS", "WELCOME.ASC", "WELCOME.HTM", "WELCOME.TXT"}));
  EXPECT_EQ(files->FindFiles("c:/s/welcome.htm"), (Names{"WELCOME.HTM"}));
  // WELCOM? covers seven characters at most, so the eight of WELCOME1 do not match.
  EXPECT_EQ(files->FindFiles("C:\\S\\WELCOM?.AN?"), (Names{"WELCOME.ANS"}));
  EXPECT_EQ(files->FindFiles("C:\\S\\*.ANS"), (Names{"WELCOME.ANS", "WELCOME1.ANS"}));
  // Without a dot the star selects only names that have no extension.
  EXPECT_EQ(files->FindFiles("C:\\S\\*"), (Names{"WELCOME", "WELCOMEX"}));
  EXPECT_EQ(files->FindFiles("C:\\S\\WELCOM~1.HTM"), (Names{"WELCOM~1.HTM"}));
  EXPECT_EQ(files->FindFiles("C:\\S\\WELCOME.D"), Names{});
  EXPECT_EQ(files->FindFiles("C:\\S\\WELCOME.P"), Names{});
  EXPECT_EQ(files->FindFiles("C:\\NONE\\*.*"), Names{});
  // A path that ends in its separator has no pattern and selects nothing, not the whole directory.
  EXPECT_EQ(files->FindFiles("C:\\S\\"), Names{});
}

TEST(HostFileSystemTest, DeletesWritableFilesAndRefusesTheRest) {
  TempTree tree;
  tree.File("s/live.ans");
  tree.File("s/locked.ans", "x", 0444);
  tree.Directory("s/folder");
  ASSERT_EQ(mkfifo(tree.Path("s/pipe").c_str(), 0644), 0);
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
  EXPECT_EQ(KindOf([&] { files->Delete("C:\\NONE\\LIVE.ANS"); }), ErrorKind::kFileNotFound);
}

TEST(HostFileSystemTest, DeletesEveryMatchAmongManyFiles) {
  TempTree tree;
  // These names are too long for 8.3 and begin alike, so each file needs a short name of its own
  // among 3000.
  for (int i = 0; i < 3000; ++i) tree.File("many/file number " + std::to_string(i) + ".dat");
  tree.File("many/keep.txt");
  std::unique_ptr<FileSystem> files = HostOver(tree);
  std::vector<std::string> names = files->FindFiles("C:\\MANY\\*.DAT");
  ASSERT_EQ(names.size(), 3000u);
  // Each name must still mean the same file once those before it are gone; short names numbered
  // afresh after each deletion would miss files.
  for (const std::string& name : names) files->Delete("C:\\MANY\\" + name);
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
  // The buffer holds 16 bytes and the file 7: the first read comes back short, and the next gives
  // 0 for the end of the file.
  ASSERT_EQ(stream->Read(buffer, sizeof buffer), 7u);
  EXPECT_EQ(std::string(buffer, 7), "content");
  EXPECT_EQ(stream->Read(buffer, sizeof buffer), 0u);
  stream->Close();
  // A missing file in an existing directory and a missing directory are different errors.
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

}  // namespace
}  // namespace taviko
