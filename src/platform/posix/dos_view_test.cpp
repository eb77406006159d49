/*
 * Checks the DOS view of a host directory tree: how host names get short aliases, how DOS paths
 * lead back to host files, and which drives, current directories and attributes are reported. Each
 * test fills a temporary tree, lays a view over it and compares the answers with host paths.
 * Mostly the tree's root is drive C, so C:\SCREENS stands for the directory screens below it.
 */
#include "platform/posix/dos_view.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/posix/temp_tree.h"

namespace taviko {
namespace {

std::vector<std::pair<std::string, std::string>> Names(const std::vector<DosEntry>& entries) {
  std::vector<std::pair<std::string, std::string>> names;
  for (const DosEntry& entry : entries) names.emplace_back(entry.dos_name, entry.host_name);
  return names;
}

DosView ViewOf(const TempTree& tree, const std::string& working = "") {
  return DosView::FromSetting("C=" + tree.root(), working.empty() ? tree.root() : working);
}

TEST(DosViewTest, LongAndClashingNamesGetTheSameAliasesOnEveryRun) {
  TempTree tree;
  for (const char* name : {"readme.txt", "Long File Name.txt", "README.TXT", "another long name",
                           "index.html", "LOGO.GIF"})
    tree.File(name);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The list is in order of DOS names. README.TXT already fits 8.3 and keeps its name, so
  // readme.txt, which would clash with it, becomes README~1.TXT. In a long name the blanks go, at
  // most six characters stay and a number follows: Long File Name.txt gives LONGFI~1.TXT. The
  // extension is cut to three letters, as in index.html.
  const Pairs expected = {{"ANOTHE~1", "another long name"}, {"INDEX~1.HTM", "index.html"},
                          {"LOGO.GIF", "LOGO.GIF"},          {"LONGFI~1.TXT", "Long File Name.txt"},
                          {"README.TXT", "README.TXT"},      {"README~1.TXT", "readme.txt"}};
  std::optional<std::vector<DosEntry>> first = ViewOf(tree).List("C:\\");
  ASSERT_TRUE(first);
  EXPECT_EQ(Names(*first), expected);
  // A second view, built from scratch, must hand out the same aliases; the forward slash counts as
  // a backslash.
  std::optional<std::vector<DosEntry>> again = ViewOf(tree).List("C:/");
  ASSERT_TRUE(again);
  EXPECT_EQ(Names(*again), expected);
  EXPECT_EQ((*first)[3].host_path, tree.Path("Long File Name.txt"));
}

TEST(DosViewTest, LowerCaseHostFilesAreFoundInAnyLetterCase) {
  TempTree tree;
  tree.File("screens/welcome.ans");
  tree.File("My Screens/logo.gif");
  DosView view = ViewOf(tree);
  // Doubled separators and steps through . or .. change nothing. The last two paths lack a drive
  // or a leading backslash and work because C is the current drive and its root the working
  // directory.
  for (const char* path : {"C:\\SCREENS\\WELCOME.ANS", "c:/Screens/Welcome.Ans",
                           "C:\\SCREENS\\\\WELCOME.ANS", "C:\\SCREENS\\..\\SCREENS\\.\\WELCOME.ANS",
                           "\\SCREENS\\WELCOME.ANS", "SCREENS\\WELCOME.ANS"})
    EXPECT_EQ(view.HostPath(path), tree.Path("screens/welcome.ans")) << path;
  EXPECT_EQ(view.HostPath("C:\\MYSCRE~1\\LOGO.GIF"), tree.Path("My Screens/logo.gif"));
  EXPECT_EQ(view.HostPath("C:\\SCREENS"), tree.Path("screens"));
  EXPECT_EQ(view.HostPath("C:\\"), tree.root());
  // None of these may match: a shortened extension, a wildcard, a long name in place of its alias,
  // a step above the root, a network path, a drive that is not set, and a name below a plain file.
  for (const char* path :
       {"C:\\SCREENS\\WELCOME.AN", "C:\\SCREENS\\WELCOM?.ANS", "C:\\My Screens\\logo.gif",
        "C:\\..\\SCREENS", "\\\\SERVER\\SCREENS", "D:\\SCREENS", "C:\\SCREENS\\WELCOME.ANS\\X"})
    EXPECT_EQ(view.HostPath(path), std::nullopt) << path;
}

TEST(DosViewTest, TheWorkingDirectoryIsGivenInItsShortForms) {
  TempTree tree;
  tree.File("My Documents/Art Work/logo.gif");
  DosView view = ViewOf(tree, tree.Path("My Documents/Art Work"));
  EXPECT_EQ(view.CurrentDrive(), 'C');
  // The result has neither drive letter nor leading backslash.
  EXPECT_EQ(view.CurrentDirectory('C'), "MYDOCU~1\\ARTWOR~1");
  EXPECT_EQ(view.HostPath("LOGO.GIF"), tree.Path("My Documents/Art Work/logo.gif"));
  // A drive letter without a backslash is still relative, to the current directory of that drive.
  EXPECT_EQ(view.HostPath("C:LOGO.GIF"), tree.Path("My Documents/Art Work/logo.gif"));
  EXPECT_EQ(view.HostPath("..\\ARTWOR~1\\LOGO.GIF"), tree.Path("My Documents/Art Work/logo.gif"));
}

TEST(DosViewTest, AWorkingDirectoryThatCannotBeFoundIsNoCurrentDirectory) {
  TempTree tree;
  tree.File("a.txt");
  // A working directory that was removed, or cannot be reached through the
  // DOS view: relative names reach nothing rather than the drive's root.
  DosView view = ViewOf(tree, tree.Path("gone"));
  EXPECT_EQ(view.CurrentDrive(), 'C');
  EXPECT_EQ(view.CurrentDirectory('C'), std::nullopt);
  EXPECT_EQ(view.HostPath("A.TXT"), std::nullopt);
  EXPECT_EQ(view.HostPath("C:A.TXT"), std::nullopt);
  EXPECT_EQ(view.HostPath("C:\\A.TXT"), tree.Path("a.txt"));
  EXPECT_EQ(view.HostPath("\\A.TXT"), tree.Path("a.txt"));
}

TEST(DosViewTest, DrivesComeFromTheSetting) {
  TempTree tree;
  tree.Directory("bbs/sub");
  tree.Directory("art");
  const std::string setting =
      "C=" + tree.Path("bbs") + ";d=" + tree.Path("art") + ";E=" + tree.Path("missing");
  DosView view = DosView::FromSetting(setting, tree.Path("art"));
  EXPECT_EQ(view.CurrentDrive(), 'D');
  EXPECT_TRUE(view.DriveExists('C'));
  EXPECT_TRUE(view.DriveExists('d'));
  EXPECT_FALSE(view.DriveExists('E'));  // its directory does not exist
  EXPECT_FALSE(view.DriveExists('F'));
  // An empty string means the drive's root, nullopt that there is no such drive.
  EXPECT_EQ(view.CurrentDirectory('D'), "");
  EXPECT_EQ(view.CurrentDirectory('F'), std::nullopt);
  EXPECT_EQ(view.HostPath("C:\\SUB"), tree.Path("bbs/sub"));

  DosView below = DosView::FromSetting(setting, tree.Path("bbs/sub"));
  EXPECT_EQ(below.CurrentDrive(), 'C');
  EXPECT_EQ(below.CurrentDirectory('C'), "SUB");
  EXPECT_EQ(below.CurrentDirectory('D'), "");

  // The host root lies below neither drive's directory, so the view falls back to C at its root.
  DosView outside = DosView::FromSetting(setting, "/");
  EXPECT_EQ(outside.CurrentDrive(), 'C');
  EXPECT_EQ(outside.CurrentDirectory('C'), "");
}

TEST(DosViewTest, WithoutASettingDriveCIsTheHostRoot) {
  TempTree tree;
  tree.File("Some Dir/a.txt");
  DosView view = DosView::FromSetting(std::nullopt, tree.Path("Some Dir"));
  EXPECT_EQ(view.CurrentDrive(), 'C');
  EXPECT_FALSE(view.DriveExists('D'));
  EXPECT_EQ(view.HostPath("A.TXT"), tree.Path("Some Dir/a.txt"));
  // The current directory is here the aliased way from the host root to the tree, so a full path
  // made from it must lead back to the same file.
  EXPECT_EQ(view.HostPath("C:\\" + *view.CurrentDirectory('C') + "\\A.TXT"),
            tree.Path("Some Dir/a.txt"));
  EXPECT_EQ(DosView::FromSetting("", "/").HostPath("C:\\"), "/");
}

TEST(DosViewTest, AttributesFollowTheHostEntries) {
  TempTree tree;
  tree.File("plain.txt");
  tree.File(".hidden");
  tree.File("locked.txt", "x", 0444);
  // Mode 0200 cannot be read, yet the entry is not read-only: that flag follows the write
  // permission alone.
  tree.File("writeme.txt", "x", 0200);
  tree.Directory("folder");
  ASSERT_EQ(mkfifo(tree.Path("pipe").c_str(), 0644), 0);
  std::optional<std::vector<DosEntry>> entries = ViewOf(tree).List("C:\\");
  ASSERT_TRUE(entries);
  std::map<std::string, DosEntry> by_name;
  for (const DosEntry& entry : *entries) by_name[entry.host_name] = entry;
  auto flags = [&](const char* name) {
    const DosEntry& e = by_name.at(name);
    return std::string(e.is_directory ? "d" : "-") + (e.hidden ? "h" : "-") +
           (e.system ? "s" : "-") + (e.read_only ? "r" : "-");
  };
  EXPECT_EQ(flags("plain.txt"), "----");
  EXPECT_EQ(flags(".hidden"), "-h--");
  EXPECT_EQ(flags("locked.txt"), "---r");
  EXPECT_EQ(flags("writeme.txt"), "----");
  EXPECT_EQ(flags("folder"), "d---");
  EXPECT_EQ(flags("pipe"), "--s-");
  // The leading dot is dropped, and the changed name gets a number although HIDDEN would fit
  // without one.
  EXPECT_EQ(by_name.at(".hidden").dos_name, "HIDDEN~1");
}

TEST(DosViewTest, TargetsNameExistingOrNewHostFiles) {
  TempTree tree;
  tree.File("screens/welcome.ans");
  DosView view = ViewOf(tree);
  std::optional<DosTarget> existing = view.Target("C:\\SCREENS\\WELCOME.ANS");
  ASSERT_TRUE(existing);
  EXPECT_TRUE(existing->exists);
  EXPECT_EQ(existing->HostPath(), tree.Path("screens/welcome.ans"));

  std::optional<DosTarget> fresh = view.Target("C:\\SCREENS\\NEW.ANS");
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(fresh->exists);
  EXPECT_EQ(fresh->host_directory, tree.Path("screens"));
  EXPECT_EQ(fresh->host_name, "NEW.ANS");
  EXPECT_EQ(view.Target("C:\\SCREENS\\NOEXT.")->host_name, "NOEXT");
  // Byte 0x90 is É in code page 437, and C3 89 is the same letter in UTF-8.
  EXPECT_EQ(view.Target("C:\\SCREENS\\CAF\x90.ANS")->host_name, "CAF\xC3\x89.ANS");
  // The directory exists, so there is a target, but a wildcard or a blank cannot be part of a new
  // name: host_name stays empty. A missing directory gives no target at all.
  EXPECT_EQ(view.Target("C:\\SCREENS\\*.ANS")->host_name, "");
  EXPECT_EQ(view.Target("C:\\SCREENS\\MY FILE.ANS")->host_name, "");
  EXPECT_EQ(view.Target("C:\\MISSING\\NEW.ANS"), std::nullopt);
}

TEST(DosViewTest, TemporaryFilesOfCopiesAreNoPartOfTheView) {
  TempTree tree;
  tree.File("taviko-config", "config");
  tree.File(".taviko-copy-Ab12Cd", "left by a killed copy");
  tree.File("user/.taviko-copy-notes", "a dot file of the user's");
  DosView view = ViewOf(tree);
  std::optional<std::vector<DosEntry>> entries = view.List("C:\\");
  ASSERT_TRUE(entries);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Names(*entries), (Pairs{{"TAVIKO~1", "taviko-config"}, {"USER", "user"}}));
  EXPECT_EQ(view.HostPath("C:\\TAVIKO~1"), tree.Path("taviko-config"));
  // The left-over copy gets no alias, so the next number finds nothing and Target reports it as
  // not existing.
  EXPECT_EQ(view.Find("C:\\TAVIKO~2"), std::nullopt);
  EXPECT_FALSE(view.Target("C:\\TAVIKO~2")->exists);
  // Only the names the copies make are left out.
  entries = view.List("C:\\USER");
  ASSERT_TRUE(entries);
  // Here five characters follow the prefix, not six as in the left-over copy's name. Numbers start
  // afresh in each directory, hence ~1 again.
  EXPECT_EQ(Names(*entries), (Pairs{{"TAVIKO~1", ".taviko-copy-notes"}}));
}

}  // namespace
}  // namespace taviko
