// What the DOS view keeps of the directories it has read: read once, kept
// true across the process's own deletions and creations.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/file_system.h"
#include "platform/posix/dos_view.h"
#include "testing/posix/reference_dos_view.h"
#include "testing/posix/temp_tree.h"

namespace taviko {
namespace {

// The tree's root serves as both drive C: and the working directory, so the current directory is
// the root and "C:\\S" names the tree's "s".
DosView ViewOf(const TempTree& tree) {
  return DosView::FromSetting("C=" + tree.root(), tree.root());
}

// Joins each entry as "8.3 form=host name", so one comparison checks the listing order and which
// host file holds which form. A listing that is nullopt gives an empty vector, just as an empty
// directory does.
std::vector<std::string> DosNames(const std::optional<std::vector<DosEntry>>& entries) {
  std::vector<std::string> names;
  if (entries)
    for (const DosEntry& entry : *entries) names.push_back(entry.dos_name + "=" + entry.host_name);
  return names;
}

TEST(DosViewCacheTest, DeletingTheHolderOfAPlainNameHandsItToTheNextVariant) {
  TempTree tree;
  tree.File("s/LOGO.GIF");
  tree.File("s/logo.gif");
  tree.File("s/Logo.gif");
  DosView view = ViewOf(tree);
  std::unique_ptr<FileSystem> files = OpenHostFileSystem(view);
  using Names = std::vector<std::string>;
  // The first pass only asks for single paths. The second lists the directory before deleting, so
  // the same handover is also checked once the view keeps a full listing.
  for (bool listed : {false, true}) {
    SCOPED_TRACE(listed ? "after a listing" : "without a listing");
    if (listed) {
      tree.File("s/LOGO.GIF");
      tree.File("s/Logo.gif");
      // The two files were put back without NoteCreated, so the old view need not see them. The
      // file system is reopened too, because it holds a copy of the view and shares what that copy
      // has read.
      view = ViewOf(tree);
      files = OpenHostFileSystem(view);
      EXPECT_EQ(DosNames(view.List("C:\\S")),
                (Names{"LOGO.GIF=LOGO.GIF", "LOGO~1.GIF=Logo.gif", "LOGO~2.GIF=logo.gif"}));
    }
    EXPECT_EQ(view.HostPath("C:\\S\\LOGO.GIF"), tree.Path("s/LOGO.GIF"));
    files->Delete("C:\\S\\LOGO.GIF");
    // The plain form passes on in bytewise order of the host names: "Logo.gif" sorts before
    // "logo.gif" because 'L' (0x4C) is below 'l' (0x6C).
    EXPECT_EQ(view.HostPath("C:\\S\\LOGO.GIF"), tree.Path("s/Logo.gif"));
    files->Delete("C:\\S\\LOGO.GIF");
    EXPECT_EQ(view.HostPath("C:\\S\\LOGO.GIF"), tree.Path("s/logo.gif"));
    EXPECT_EQ(DosNames(view.List("C:\\S")), (Names{"LOGO.GIF=logo.gif"}));
  }
}

TEST(DosViewCacheTest, CreatedFilesAreSeenAndAliasesFollowThem) {
  TempTree tree;
  tree.File("s/long name.txt");
  tree.File("s/other.txt");
  DosView view = ViewOf(tree);
  using Names = std::vector<std::string>;
  EXPECT_EQ(DosNames(view.List("C:\\S")),
            (Names{"LONGNA~1.TXT=long name.txt", "OTHER.TXT=other.txt"}));
  for (const char* name : {"C:\\S\\LONGNA~1.TXT", "C:\\S\\NEW.TXT"}) {
    std::optional<DosTarget> target = view.Target(name);
    ASSERT_TRUE(target);
    // LONGNA~1.TXT names the existing file; writing it replaces that file.
    std::ofstream(target->HostPath()) << "new";
    // The view learns of the write only through this call. For the first name the target is "long
    // name.txt", so the set of names stays as it was; the second adds NEW.TXT.
    view.NoteCreated(target->HostPath());
  }
  EXPECT_EQ(DosNames(view.List("C:\\S")),
            (Names{"LONGNA~1.TXT=long name.txt", "NEW.TXT=NEW.TXT", "OTHER.TXT=other.txt"}));
  // A host name that takes a form an alias had: the alias moves on.
  tree.File("s/LONGNA~1.TXT");
  // The new host name is itself a valid 8.3 name and holds LONGNA~1.TXT, which pushes "long
  // name.txt" on to LONGNA~2.TXT.
  view.NoteCreated(tree.Path("s/LONGNA~1.TXT"));
  ReferenceDosView reference = ReferenceDosView::FromSetting("C=" + tree.root(), tree.root());
  EXPECT_EQ(DosNames(view.List("C:\\S")), DosNames(reference.List("C:\\S")));
  EXPECT_EQ(view.HostPath("C:\\S\\LONGNA~2.TXT"), tree.Path("s/long name.txt"));
  EXPECT_EQ(view.Find("C:\\S\\NEW.TXT")->host_path, tree.Path("s/NEW.TXT"));
}

TEST(DosViewCacheTest, ADeletionIsSeenThroughEveryPathToTheDirectory) {
  TempTree tree;
  tree.File("art/LOGO.GIF");
  tree.File("art/logo.gif");
  ASSERT_EQ(symlink("art", tree.Path("link").c_str()), 0);
  // D: is rooted at the directory that C:\ART and the symbolic link C:\LINK also lead to, giving
  // three paths to one directory.
  DosView view = DosView::FromSetting("C=" + tree.root() + ";D=" + tree.Path("art"), tree.root());
  std::unique_ptr<FileSystem> files = OpenHostFileSystem(view);
  for (const char* path : {"C:\\ART\\LOGO.GIF", "C:\\LINK\\LOGO.GIF", "D:\\LOGO.GIF"})
    EXPECT_EQ(view.Find(path)->host_name, "LOGO.GIF") << path;
  // Deleting by way of the link must also correct what is kept for the other two paths, not just
  // for the path used.
  files->Delete("C:\\LINK\\LOGO.GIF");
  for (const char* path : {"C:\\ART\\LOGO.GIF", "C:\\LINK\\LOGO.GIF", "D:\\LOGO.GIF"})
    EXPECT_EQ(view.Find(path)->host_name, "logo.gif") << path;
}

TEST(DosViewCacheTest, ManyDirectoriesAreAnsweredWithFewHandlesOpen) {
  TempTree tree;
  for (int i = 0; i < 200; ++i) tree.File("D" + std::to_string(i) + "/file.txt");
  DosView view = ViewOf(tree);
  auto open_handles = [] {
    // Counting opens a handle of its own on /proc/self/fd, but it does so in both counts, so the
    // difference cancels it.
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  const auto before = open_handles();
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < 200; ++i)
      EXPECT_EQ(view.HostPath("C:\\D" + std::to_string(i) + "\\FILE.TXT"),
                tree.Path("D" + std::to_string(i) + "/file.txt"));
  // One handle kept per directory would add 200 and break this bound.
  EXPECT_LT(open_handles() - before, 100);
}

TEST(DosViewCacheTest, EachDirectoryIsReadAtMostOnce) {
  TempTree tree;
  tree.File("Long Dir/Sub Dir/a file.txt");
  tree.File("Long Dir/b.txt");
  tree.File("Long Dir/Sub Dir/c.txt");
  tree.File("x.txt");
  DosView view = DosView::FromSetting("C=" + tree.root(), tree.Path("Long Dir/Sub Dir"));
  std::unique_ptr<FileSystem> files = OpenHostFileSystem(view);
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(view.CurrentDirectory('C'), "LONGDI~1\\SUBDIR~1");
    EXPECT_TRUE(view.Find("AFILE~1.TXT"));
    EXPECT_TRUE(view.Find("C:\\LONGDI~1\\B.TXT"));
    EXPECT_TRUE(view.Target("C:\\LONGDI~1\\NEW.TXT"));
    EXPECT_TRUE(view.List("C:\\LONGDI~1"));
    // The pattern finds AFILE~1.TXT and C.TXT. In the root, *.* yields only X.TXT, since FindFiles
    // leaves out the directory LONGDI~1.
    EXPECT_EQ(files->FindFiles("C:\\LONGDI~1\\SUBDIR~1\\*.TXT").size(), 2u);
    EXPECT_EQ(files->FindFiles("C:\\*.*").size(), 1u);
  }
  // The root, LONG DIR and SUB DIR, once each.
  EXPECT_EQ(view.DirectoryReads(), 3);
}

TEST(DosViewCacheTest, PlainNamesInALargeDirectoryAreDecidedWithoutItsListing) {
  TempTree tree;
  for (int i = 0; i < 3000; ++i) tree.File("BIG/" + std::to_string(10000000 + i) + ".dat");
  tree.File("BIG/w1.a");
  tree.File("BIG/WELCOME.ANS");
  tree.File("BIG/welcome.bbs");
  tree.File("BIG/welcome.txt");
  DosView view = ViewOf(tree);
  std::unique_ptr<FileSystem> files = OpenHostFileSystem(view);
  EXPECT_EQ(view.HostPath("c:\\big\\w1.A"), tree.Path("BIG/w1.a"));
  EXPECT_EQ(view.HostPath("C:\\BIG\\WELCOME.ANS"), tree.Path("BIG/WELCOME.ANS"));
  EXPECT_EQ(view.HostPath("C:\\BIG\\10000007.DAT"), tree.Path("BIG/10000007.dat"));
  EXPECT_EQ(view.HostPath("C:\\BIG\\W2.A"), std::nullopt);
  EXPECT_FALSE(view.Target("C:\\BIG\\W2.A")->exists);
  EXPECT_EQ(files->FindFiles("C:\\BIG\\10000007.DAT").size(), 1u);
  // Existing names, a missing one and a pattern without wildcards have all been answered by now
  // without reading the names in BIG.
  EXPECT_EQ(view.DirectoryReads(), 0);
  // A pattern that no alias can match: one pass over the directory.
  EXPECT_EQ(files->FindFiles("C:\\BIG\\WELCOME.*"),
            (std::vector<std::string>{"WELCOME.ANS", "WELCOME.BBS", "WELCOME.TXT"}));
  EXPECT_EQ(view.DirectoryReads(), 1);
  files->Delete("C:\\BIG\\WELCOME.ANS");
  // No other spelling of WELCOME.ANS exists to inherit the form, so it is gone, and the count
  // below shows that the deletion caused no second read.
  EXPECT_EQ(view.HostPath("C:\\BIG\\WELCOME.ANS"), std::nullopt);
  EXPECT_EQ(view.HostPath("C:\\BIG\\WELCOME.BBS"), tree.Path("BIG/welcome.bbs"));
  EXPECT_EQ(view.DirectoryReads(), 1);
}

}  // namespace
}  // namespace taviko
