/*
 * Runs COPY and whole command lines against a file system held in memory, and checks the text
 * printed, the result and the files left behind. Each case starts from a new Tree(), passes it to
 * RunCopy or ExecuteLine, and compares the output in full, CR LF and count line included. Host()
 * then tells which host name and content a DOS path ended up with. Write failures are forced with
 * SetWriteOutcome, and WriteLog shows what was asked of the file system.
 */
#include "command/copy_command.h"

#include <gtest/gtest.h>

#include <functional>

#include "command/interpreter.h"
#include "testing/memory_file_system.h"

namespace taviko {
namespace {

// C:\WORK (current): logo1.gif, logo2.gif, Logo3.Gif, notes.txt, README;
// C:\ART: old.ans, locked.ans (read-only); C:\EMPTY.
MemoryFileSystem Tree() {
  MemoryFileSystem files("WORK");
  files.AddFile("C:\\WORK\\logo1.gif", "one");
  files.AddFile("C:\\WORK\\logo2.gif", "two");
  // The one mixed-case name, so that a copy to NEW.GIF can show the pattern of capitals carrying
  // over: New.Gif.
  files.AddFile("C:\\WORK\\Logo3.Gif", "three");
  files.AddFile("C:\\WORK\\notes.txt", "notes");
  files.AddFile("C:\\WORK\\README", "readme");
  files.AddDirectory("C:\\ART");
  files.AddFile("C:\\ART\\old.ans", "old");
  files.AddFile("C:\\ART\\locked.ans", "locked", /*read_only=*/true);
  files.AddDirectory("C:\\EMPTY");
  return files;
}

// Joins host name and content so that one comparison checks both, letter case included:
// "logo.gif=two" and "Logo.Gif=two" differ. A path without a file gives "absent", which lets a
// case state that no file was made.
std::string Host(const MemoryFileSystem& files, const std::string& path) {
  const MemoryFileSystem::File* file = files.Find(path);
  return file ? file->host_name + "=" + file->content : "absent";
}

// With `files` empty, a case checks the output and the result alone.
struct CopyCase {
  std::string arguments;
  std::string output;
  bool ok;
  // Full DOS path and the expected "hostname=content" (or "absent").
  std::vector<std::pair<std::string, std::string>> files;
};

constexpr const char* kOne = "        1 file(s) copied\r\n";
constexpr const char* kNone = "        0 file(s) copied\r\n";

TEST(CopyCommandTest, FormsAndMessages) {
  // Strings, because + cannot join a literal to a plain character pointer.
  const std::string one = kOne, none = kNone;
  // A plain source name prints no line of its own; a pattern or a directory lists each file before
  // it is copied, so "LOGO?.GIF \WORK" shows LOGO1.GIF and then the refusal. Joining three files
  // into ALL.GIF is one write and counts as 1. Without a target the template "*.*" keeps the name,
  // so \WORK\LOGO1.GIF meets itself in the current directory. Errors in the arguments end the run
  // before any file is looked up and print no count line.
  const CopyCase cases[] = {
      // A new target keeps the source's letter case when written in upper case.
      {"LOGO2.GIF LOGO.GIF", one, true, {{"C:\\WORK\\LOGO.GIF", "logo.gif=two"}}},
      {"logo2.gif Logo.Gif", one, true, {{"C:\\WORK\\LOGO.GIF", "Logo.Gif=two"}}},
      {"LOGO3.GIF NEW.GIF", one, true, {{"C:\\WORK\\NEW.GIF", "New.Gif=three"}}},
      {"LOGO1.GIF C:\\ART\\LOGO.GIF /B /V /Y", one, true, {{"C:\\ART\\LOGO.GIF", "logo.gif=one"}}},
      {"/-Y LOGO1.GIF/A C:/ART/LOGO.GIF/B", one, true, {{"C:\\ART\\LOGO.GIF", "logo.gif=one"}}},
      {"LOGO1.GIF,LOGO.GIF", one, true, {{"C:\\WORK\\LOGO.GIF", "logo.gif=one"}}},
      // An existing target is replaced under its host name.
      {"LOGO1.GIF \\ART\\OLD.ANS", one, true, {{"C:\\ART\\OLD.ANS", "old.ans=one"}}},
      // A directory as target, with or without a trailing separator.
      {"NOTES.TXT C:\\ART", one, true, {{"C:\\ART\\NOTES.TXT", "notes.txt=notes"}}},
      {"NOTES.TXT \\EMPTY\\", one, true, {{"C:\\EMPTY\\NOTES.TXT", "notes.txt=notes"}}},
      // Wildcard sources list each file; a template target renames.
      {"LOGO?.GIF \\EMPTY",
       "LOGO1.GIF\r\nLOGO2.GIF\r\nLOGO3.GIF\r\n        3 file(s) copied\r\n",
       true,
       {{"C:\\EMPTY\\LOGO3.GIF", "Logo3.Gif=three"}}},
      {"LOGO3.* LOGO.*", "LOGO3.GIF\r\n" + one, true, {{"C:\\WORK\\LOGO.GIF", "Logo.Gif=three"}}},
      {"C:\\WORK\\NOTES.* \\EMPTY\\*.BAK",
       "C:\\WORK\\NOTES.TXT\r\n" + one,
       true,
       {{"C:\\EMPTY\\NOTES.BAK", "notes.bak=notes"}}},
      {"README \\EMPTY", one, true, {{"C:\\EMPTY\\README", "README=readme"}}},
      {"README. X.", one, true, {{"C:\\WORK\\X", "X=readme"}}},
      // A directory as source copies all its files.
      {"\\ART \\EMPTY",
       "\\ART\\OLD.ANS\r\n\\ART\\LOCKED.ANS\r\n        2 file(s) copied\r\n",
       true,
       {{"C:\\EMPTY\\OLD.ANS", "old.ans=old"}, {"C:\\EMPTY\\LOCKED.ANS", "locked.ans=locked"}}},
      // Several sources onto one file are joined.
      {"LOGO?.GIF ALL.GIF",
       "LOGO1.GIF\r\nLOGO2.GIF\r\nLOGO3.GIF\r\n" + one,
       true,
       {{"C:\\WORK\\ALL.GIF", "all.gif=onetwothree"}}},
      // No target: the current directory.
      {"\\ART\\OLD.ANS", one, true, {{"C:\\WORK\\OLD.ANS", "old.ans=old"}}},
      // Failures.
      {"LOGO9.GIF LOGO.GIF",
       "File not found - LOGO9.GIF\r\n" + none,
       false,
       {{"C:\\WORK\\LOGO.GIF", "absent"}}},
      {"\\NOWHERE\\*.GIF \\EMPTY", "File not found - \\NOWHERE\\*.GIF\r\n" + none, false, {}},
      {"LOGO1.GIF LOGO1.GIF",
       "File cannot be copied onto itself\r\n" + none,
       false,
       {{"C:\\WORK\\LOGO1.GIF", "logo1.gif=one"}}},
      {"\\WORK\\LOGO1.GIF", "File cannot be copied onto itself\r\n" + none, false, {}},
      {"LOGO?.GIF \\WORK", "LOGO1.GIF\r\nFile cannot be copied onto itself\r\n" + none, false, {}},
      {"LOGO1.GIF \\ART\\LOCKED.ANS",
       "Access denied - LOCKED.ANS\r\n" + none,
       false,
       {{"C:\\ART\\LOCKED.ANS", "locked.ans=locked"}}},
      {"LOGO1.GIF \\NOWHERE\\X.GIF", "Path not found - \\NOWHERE\\X.GIF\r\n" + none, false, {}},
      {"LOGO1.GIF D:\\X.GIF", "Invalid drive specification\r\n" + none, false, {}},
      {"D:X.GIF Y.GIF", "Invalid drive specification\r\n" + none, false, {}},
      {"A|B.GIF Y.GIF", "File not found - A|B.GIF\r\n" + none, false, {}},
      {"LOGO1.GIF /Z", "Invalid switch - /Z\r\n", false, {}},
      {"", "Required parameter missing\r\n", false, {}},
      {"A B C", "Too many parameters - C\r\n", false, {}},
  };
  for (const CopyCase& c : cases) {
    // A new tree for each case: several of them create LOGO.GIF, and the case with LOGO9.GIF
    // expects it to be absent.
    MemoryFileSystem files = Tree();
    std::string output;
    bool ok = RunCopy(c.arguments, files, output);
    EXPECT_EQ(output, c.output) << "COPY " << c.arguments;
    EXPECT_EQ(ok, c.ok) << "COPY " << c.arguments;
    for (const auto& [path, expected] : c.files)
      EXPECT_EQ(Host(files, path), expected) << "COPY " << c.arguments << ": " << path;
  }
}

TEST(CopyCommandTest, AFailedWriteReportsItsCauseAndChangesNothing) {
  // The message names the file concerned: the source for a read error, the target for a denied or
  // failed write, none for a full disk. The last two also tell whether the old file kept its place
  // when the commit failed.
  const std::pair<WriteOutcome, std::string> cases[] = {
      {WriteOutcome::kNoSpace, "Insufficient disk space"},
      {WriteOutcome::kAccessDenied, "Access denied - OLD.ANS"},
      {WriteOutcome::kSourceUnreadable, "Read error - LOGO1.GIF"},
      {WriteOutcome::kFailed, "Write error - OLD.ANS"},
      {WriteOutcome::kCommitFailed, "Write error - OLD.ANS (the old file is still there)"},
      {WriteOutcome::kCommitFailedTargetGone, "Write error - OLD.ANS (its name is empty now)"},
  };
  for (const auto& [outcome, message] : cases) {
    MemoryFileSystem files = Tree();
    files.SetWriteOutcome(outcome);
    std::string output;
    EXPECT_FALSE(RunCopy("LOGO1.GIF \\ART\\OLD.ANS", files, output));
    EXPECT_EQ(output, message + "\r\n" + kNone);
    // The old file must survive each outcome, and the count stays 0, because only kDone adds to
    // it.
    EXPECT_EQ(Host(files, "C:\\ART\\OLD.ANS"), "old.ans=old");
    // The existing target is written under its host name, from the source's full path.
    EXPECT_EQ(
        files.WriteLog(),
        (std::vector<MemoryFileSystem::Write>{{"C:\\ART", "old.ans", {"C:\\WORK\\LOGO1.GIF"}}}));
  }
}

// LOGO1.GIF is copied, LOGO2.GIF is listed and then refused because of the read-only file in the
// target directory, and LOGO3.GIF is never tried. The count line still tells of the 1 copy made.
TEST(CopyCommandTest, AWildcardCopyStopsAtTheFirstFailureAndCountsWhatWasCopied) {
  MemoryFileSystem files = Tree();
  files.AddFile("C:\\EMPTY\\logo2.gif", "kept", /*read_only=*/true);
  std::string output;
  EXPECT_FALSE(RunCopy("LOGO?.GIF \\EMPTY", files, output));
  EXPECT_EQ(output,
            "LOGO1.GIF\r\nLOGO2.GIF\r\nAccess denied - LOGO2.GIF\r\n        1 file(s) copied\r\n");
  EXPECT_EQ(Host(files, "C:\\EMPTY\\LOGO3.GIF"), "absent");
}

TEST(CopyCommandTest, WildcardsSelectAsTheDirectorySearchDoes) {
  MemoryFileSystem files = Tree();
  // Added last and listed last: the expected output follows the order in which the tree got its
  // files.
  files.AddFile("C:\\WORK\\logo.gif", "zero");
  std::string output;
  EXPECT_TRUE(RunCopy("LOGO?.GIF \\EMPTY", files, output));
  // A trailing ? also matches no character at all.
  EXPECT_EQ(output,
            "LOGO1.GIF\r\nLOGO2.GIF\r\nLOGO3.GIF\r\nLOGO.GIF\r\n        4 file(s) copied\r\n");
  EXPECT_EQ(Host(files, "C:\\EMPTY\\LOGO.GIF"), "logo.gif=zero");
}

TEST(CommandLineTest, ExecutesCopyExitAndRejectsOtherCommands) {
  struct Case {
    std::string line;
    int status;
    bool exit;
    std::string output;
  };
  // `status` is 1 for a failed copy as for an unknown command, and 0 for a blank line. A carriage
  // return at the end of the line is accepted, and COPYX fails since the whole word has to match.
  // In "/C COPY A B" the slash ends the command word at once, so COPY is not found as the command.
  const Case cases[] = {
      {"copy logo1.gif x.gif", 0, false, kOne},
      {"  CoPy/B LOGO1.GIF X.GIF\r", 0, false, kOne},
      {"COPY LOGO9.GIF X.GIF", 1, false, "File not found - LOGO9.GIF\r\n" + std::string(kNone)},
      {"EXIT", 0, true, ""},
      {" exit now", 0, true, ""},
      {"", 0, false, ""},
      {"   \t ", 0, false, ""},
      {"DEL LOGO1.GIF", 1, false, "Bad command or file name\r\n"},
      {"COPYX A B", 1, false, "Bad command or file name\r\n"},
      {"/C COPY A B", 1, false, "Bad command or file name\r\n"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files = Tree();
    std::string output;
    LineOutcome outcome = ExecuteLine(c.line, files, output);
    EXPECT_EQ(outcome.status, c.status) << c.line;
    EXPECT_EQ(outcome.exit, c.exit) << c.line;
    EXPECT_EQ(output, c.output) << c.line;
  }
}

}  // namespace
}  // namespace taviko
