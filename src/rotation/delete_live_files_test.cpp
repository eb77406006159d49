/*
 * Runs DeleteLiveFiles against a file system in memory and checks which files were taken away,
 * which lines were said and what was left in the slots. Most tests go through a helper that
 * ignores failures, so that one configuration can mix slots that succeed with slots that fail. The
 * parameterised cases stop at the first failure instead, to look at the kind of the error that
 * comes out.
 */
#include "rotation/delete_live_files.h"

#include <gtest/gtest.h>

#include <ostream>

#include "base/error_regime.h"
#include "base/run_error.h"
#include "testing/memory_diagnostics.h"
#include "testing/memory_file_system.h"

namespace taviko {
namespace {

using Paths = std::vector<std::string>;

TEST(IsSlotInUseTest, OnlyTheUpperCaseFormNSlashATakesASlotOutOfUse) {
  // The byte 0xA6 after the slash counts as unused too, so the comparison must see the upper-case
  // form of the whole extension and not just of the letters a to z.
  for (const char* unused : {"N/A", "n/a", "N/a", "n/A", "N/\xA6", "n/\xA6"})
    EXPECT_FALSE(IsSlotInUse(unused)) << unused;
  // Near misses stay in use: blanks are not trimmed, a longer or shorter text does not match, and
  // the empty extension is a real one.
  for (const char* used : {"", "N/A ", " N/A", "NA", "N/AX", "N\\A", "ANS", "*", "N/"})
    EXPECT_TRUE(IsSlotInUse(used)) << used;
}

// Fills the slots in order from the list and marks the rest "N/A", so that only the listed ones
// take part; entries beyond the last slot would be dropped.
RunConfig ConfigFor(std::string base_path, std::initializer_list<const char*> extensions) {
  RunConfig config;
  config.base_path = std::move(base_path);
  auto extension = extensions.begin();
  for (RotationSlot& slot : config.slots)
    slot.extension = extension == extensions.end() ? "N/A" : *extension++;
  return config;
}

// Lets the run go on past each failing step. The kept files it returns are dropped, so callers
// judge by the delete log, the lines and the slots.
void DeleteIgnoringFailures(RunConfig& config, FileSystem& file_system,
                            Diagnostics& diagnostics = NoDiagnostics()) {
  StepRunner steps;
  steps.Set(ErrorRegime::kIgnoreAndContinue);
  DeleteLiveFiles(config, file_system, steps, diagnostics);
}

TEST(DeleteLiveFilesTest, SaysEveryRefusalButNotAMissingLiveFile) {
  MemoryFileSystem files;
  files.AddFile("C:\\S\\WELCOME.ANS", "");
  files.AddFile("C:\\S\\WELCOME.TXT", "", /*read_only=*/true);
  // One slot for each outcome: a file that goes, a read-only one, a missing one and a name that
  // cannot be normalised.
  RunConfig config = ConfigFor("C:\\S\\WELCOME", {"ANS", "TXT", "GIF", "A|B"});
  MemoryDiagnostics diagnostics;
  DeleteIgnoringFailures(config, files, diagnostics);
  // DeleteLiveFiles takes matches away only through Keep, so a file moved aside is what counts as
  // deleted in this log.
  EXPECT_EQ(files.DeleteLog(), Paths{"C:\\S\\WELCOME.ANS"});
  EXPECT_EQ(diagnostics.Lines(),
            (Paths{"C:\\S\\WELCOME.TXT not deleted: C:\\S\\WELCOME.TXT is read-only or access "
                   "to it is denied",
                   "C:\\S\\WELCOME.A|B not deleted: the name breaks the DOS name rules (8.3 "
                   "names, no forbidden characters)"}))
      << "no line for WELCOME.GIF, which does not exist (the first run)";

  // The first run took WELCOME.ANS away, so the same name now selects nothing and its step fails
  // silently.
  MemoryDiagnostics none;
  RunConfig again = ConfigFor("C:\\S\\WELCOME", {"ANS"});
  DeleteIgnoringFailures(again, files, none);
  EXPECT_TRUE(none.Lines().empty());
}

// A match that cannot be moved aside gives its slot up: what the slot's
// name selected before it goes back, nothing of the slot stays kept, and
// one line says so; the other slots go on.
TEST(DeleteLiveFilesTest, AFileThatCannotBeMovedAsideGivesItsSlotUp) {
  MemoryFileSystem files;
  files.AddFile("C:\\S\\WELCOME.ANS", "live");
  files.AddFile("C:\\S\\WELCOME1.ANS", "one");
  files.AddFile("C:\\S\\WELCOME.TXT", "txt");
  // Refusing the second file matters: the put-back is exercised only when WELCOME.ANS has been
  // kept before the refusal is met.
  files.RefuseKeep("C:\\S\\WELCOME1.ANS", "its kept name is taken");
  RunConfig config = ConfigFor("C:\\S\\WELCOME*", {"ANS", "TXT"});
  MemoryDiagnostics diagnostics;
  StepRunner steps;
  steps.Set(ErrorRegime::kIgnoreAndContinue);
  std::vector<KeptLiveFile> kept = DeleteLiveFiles(config, files, steps, diagnostics);
  EXPECT_TRUE(config.slots[0].given_up);
  EXPECT_FALSE(config.slots[1].given_up);
  // Only the entry of slot 2 is left, which shows that the list was cut back to where slot 1
  // began.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].kept.full_path, "C:\\S\\WELCOME.TXT");
  EXPECT_EQ(files.Find("C:\\S\\WELCOME.ANS")->content, "live") << "put back at once";
  EXPECT_EQ(files.Find("C:\\S\\WELCOME1.ANS")->content, "one");
  // The line opens with the slot's wildcard name and then gives the one match that stopped it.
  EXPECT_EQ(diagnostics.Lines(),
            Paths{"C:\\S\\WELCOME*.ANS not replaced: C:\\S\\WELCOME1.ANS cannot be moved aside "
                  "(its kept name is taken); it is left as it is"});
}

TEST(DeleteLiveFilesTest, DeletesTheLiveFileOfEverySlotInUseAndNothingElse) {
  MemoryFileSystem files("GAMES");
  for (const char* path :
       {"C:\\S\\WELCOME.ANS", "C:\\S\\WELCOME.HTM", "C:\\S\\WELCOME1.ANS", "C:\\S\\WELCOMEX.ANS",
        "C:\\S\\WELCOME.ASC", "C:\\S\\OTHER.ANS", "C:\\T\\WELCOME.ANS"})
    files.AddFile(path, "");
  files.AddFile("C:\\S\\WELCOME.TXT", "", /*read_only=*/true);
  // Lower-case "ans" must find WELCOME.ANS, and "HTML" must find WELCOME.HTM because the name
  // rules cut the extension to three characters.
  RunConfig config = ConfigFor("C:\\S\\WELCOME", {"ans", "HTML", "n/a", "TXT", "ASC"});
  DeleteIgnoringFailures(config, files);
  EXPECT_EQ(files.DeleteLog(),
            (Paths{"C:\\S\\WELCOME.ANS", "C:\\S\\WELCOME.HTM", "C:\\S\\WELCOME.ASC"}));
  EXPECT_EQ(config.slots[0].target_name, "C:\\S\\WELCOME.ans");
  EXPECT_EQ(config.slots[1].target_name, "C:\\S\\WELCOME.HTML");  // the name as built
  // A slot out of use is skipped before its naming step, so its target name stays empty.
  EXPECT_EQ(config.slots[2].target_name, "");
  EXPECT_EQ(config.slots[3].target_name, "C:\\S\\WELCOME.TXT");
  EXPECT_TRUE(files.Exists("C:\\S\\WELCOME.TXT"));
}

TEST(DeleteLiveFilesTest, TheExtensionStarTakesEveryFileOfTheStem) {
  MemoryFileSystem files;
  for (const char* path : {"C:\\S\\WELCOME.ANS", "C:\\S\\WELCOME1.ANS", "C:\\S\\WELCOME",
                           "C:\\S\\WELCOMEX", "C:\\S\\WELCOME.X", "C:\\S\\W.ANS"})
    files.AddFile(path, "");
  // Hidden and system files match the pattern but are not ordinary files, so the search must pass
  // over them.
  files.AddFile("C:\\S\\WELCOME.HID", "", false, /*hidden=*/true);
  files.AddFile("C:\\S\\WELCOME.SYS", "", false, false, /*system=*/true);
  RunConfig config = ConfigFor("C:\\S\\WELCOME", {"*"});
  DeleteIgnoringFailures(config, files);
  // The star also takes WELCOME, which has no extension, but not WELCOME1.ANS or WELCOMEX, whose
  // stems differ.
  EXPECT_EQ(files.DeleteLog(), (Paths{"C:\\S\\WELCOME.ANS", "C:\\S\\WELCOME", "C:\\S\\WELCOME.X"}));
}

TEST(DeleteLiveFilesTest, RelativeAndEmptyExtensionsGoThroughTheNameRules) {
  MemoryFileSystem files("GAMES");
  files.AddFile("C:\\GAMES\\WELCOME.ANS", "");
  files.AddFile("C:\\GAMES\\WELCOME", "");
  files.AddFile("C:\\GAMES\\WELCOME.A", "");
  // The base path has no drive or directory, so both names resolve to C:\GAMES, the current
  // directory here.
  RunConfig config = ConfigFor("welcome", {"ans", ""});
  DeleteIgnoringFailures(config, files);
  // The empty extension builds "welcome.", which selects WELCOME without an extension and leaves
  // WELCOME.A alone.
  EXPECT_EQ(files.DeleteLog(), (Paths{"C:\\GAMES\\WELCOME.ANS", "C:\\GAMES\\WELCOME"}));
  EXPECT_EQ(config.slots[1].target_name, "welcome.");
}

// A base path and extension that must fail, with the kind of error expected; `what` also gives the
// test its name.
struct FailureCase {
  const char* what;
  const char* base_path;
  const char* extension;
  ErrorKind error;
};

// GoogleTest would print the bytes of the case, padding included.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class DeleteFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DeleteFailureTest, FailsWithoutDeletingAnything) {
  const FailureCase& c = GetParam();
  SCOPED_TRACE(c.what);
  // The files are traps for a name cut to eight characters: WELCOMEXY would hit WELCOMEX.ANS if
  // the stem were shortened instead of refused.
  MemoryFileSystem files;
  for (const char* path : {"C:\\S\\WELCOMEX.ANS", "C:\\S\\WELCOMEX.X", "C:\\SCREENSXY\\WELCOME.ANS",
                           "C:\\S\\WELCOME.ANS"})
    files.AddFile(path, "");
  files.AddFile("C:\\S\\LOCKED.ANS", "", true);
  RunConfig config = ConfigFor(c.base_path, {c.extension});
  StepRunner steps;
  // Under this regime the error of the failing step leaves DeleteLiveFiles, so its kind can be
  // caught and compared.
  steps.Set(ErrorRegime::kReportAndStop);
  try {
    DeleteLiveFiles(config, files, steps);
    ADD_FAILURE() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), c.error);
  }
  EXPECT_EQ(files.DeleteLog(), Paths{});
}

// A nine-character stem is refused as a bad name, while a nine-character directory counts as not
// found, even though a file was added under that very path.
INSTANTIATE_TEST_SUITE_P(
    Names, DeleteFailureTest,
    ::testing::Values(
        FailureCase{"no live file yet", "C:\\S\\NEW", "ANS", ErrorKind::kFileNotFound},
        FailureCase{"no such directory", "C:\\NONE\\WELCOME", "ANS", ErrorKind::kFileNotFound},
        FailureCase{"read-only", "C:\\S\\LOCKED", "ANS", ErrorKind::kPathFileAccessError},
        FailureCase{"nine-character stem", "C:\\S\\WELCOMEXY", "ANS", ErrorKind::kBadFileName},
        FailureCase{"nine-character directory", "C:\\SCREENSXY\\WELCOME", "ANS",
                    ErrorKind::kFileNotFound},
        FailureCase{"unknown drive", "Q:\\S\\WELCOME", "ANS", ErrorKind::kDeviceUnavailable},
        FailureCase{"forbidden character", "C:\\S\\WEL+COME", "ANS", ErrorKind::kBadFileName}),
    [](const auto& info) {
      std::string name = info.param.what;
      // GoogleTest takes only letters, digits and underscores in a parameter name, so "read-only"
      // becomes "read_only".
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(DeleteLiveFilesTest, ATargetNameTooLongToBuildLeavesItEmptyAndTheRunGoesOn) {
  MemoryFileSystem files;
  files.AddFile("C:\\S\\B.ANS", "");
  // 32765 bytes of base path, the dot and "ANS" make 32769, over the limit of 32767, so the naming
  // step fails and the deletion step runs with an empty name.
  RunConfig config = ConfigFor(std::string(32765, 'A'), {"ANS"});
  DeleteIgnoringFailures(config, files);
  EXPECT_EQ(config.slots[0].target_name, "");
  EXPECT_EQ(files.DeleteLog(), Paths{});
}

}  // namespace
}  // namespace taviko
