#include "rotation/settle_kept_files.h"

#include <gtest/gtest.h>

#include "base/error_regime.h"
#include "testing/memory_diagnostics.h"
#include "testing/memory_file_system.h"

namespace taviko {
namespace {

using Paths = std::vector<std::string>;

// Hands the extensions to the slots in order and fills the rest with "N/A", so {"ANS"} gives slot
// 1 an extension and slots 2 onwards none to delete by.
RunConfig ConfigFor(std::initializer_list<const char*> extensions) {
  RunConfig config;
  config.base_path = "C:\\S\\WELCOME";
  auto extension = extensions.begin();
  for (RotationSlot& slot : config.slots)
    slot.extension = extension == extensions.end() ? "N/A" : *extension++;
  return config;
}

// Deletes under the regime that ignores errors and continues. The returned list has to be passed
// on to SettleKeptFiles, or the files stay under their hidden names.
std::vector<KeptLiveFile> Delete(RunConfig& config, MemoryFileSystem& files) {
  StepRunner steps;
  steps.Set(ErrorRegime::kIgnoreAndContinue);
  return DeleteLiveFiles(config, files, steps);
}

// What the interpreter did for each kept name decides what becomes of it.
TEST(SettleKeptFilesTest, RemovesWhatWasReplacedAndPutsBackWhatWasNot) {
  struct Case {
    const char* what;
    bool replaced;        // a new file has the name after the copies
    bool directory;       // a directory has it instead
    bool put_back_fails;  // the system refuses to move the file back
    const char* content;  // of the live name afterwards ("" for none)
    Paths kept;           // still kept afterwards
    Paths lines;
  };
  const Case cases[] = {
      {"replaced", true, false, false, "new", {}, {}},
      {"not replaced",
       false,
       false,
       false,
       "old",
       {},
       {"C:\\S\\WELCOME.ANS kept: its replacement failed (COPY WELCOME2.ANS WELCOME.ANS)"}},
      {"a directory took the name",
       false,
       true,
       false,
       "",
       {"C:\\S\\WELCOME.ANS"},
       {"C:\\S\\WELCOME.ANS kept as .taviko-kept-WELCOME.ANS: it cannot be put back: its name "
        "holds a directory"}},
      {"put back refused",
       false,
       false,
       true,
       "",
       {"C:\\S\\WELCOME.ANS"},
       {"C:\\S\\WELCOME.ANS kept as .taviko-kept-WELCOME.ANS: it cannot be put back: the "
        "system refused the move"}},
      // The interpreter said the copy went well (or another program moved
      // the new file away meanwhile): the line says what is known.
      {"copy ended well, name empty",
       false,
       false,
       false,
       "old",
       {},
       {"C:\\S\\WELCOME.ANS kept: its replacement is missing after the copy (COPY "
        "WELCOME2.ANS WELCOME.ANS)"}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.AddDirectory("C:\\S");
    files.AddFile("C:\\S\\WELCOME.ANS", "old");
    RunConfig config = ConfigFor({"ANS"});
    std::vector<KeptLiveFile> kept = Delete(config, files);
    ASSERT_EQ(kept.size(), 1u) << c.what;
    EXPECT_FALSE(files.Exists("C:\\S\\WELCOME.ANS")) << c.what << ": the name is empty meanwhile";
    config.slots[0].copy_command_line = "COPY WELCOME2.ANS WELCOME.ANS";
    config.slots[0].copy_ended_well = std::string(c.what) == "copy ended well, name empty";
    if (c.replaced) files.AddFile("C:\\S\\WELCOME.ANS", "new");
    if (c.directory) files.AddDirectory("C:\\S\\WELCOME.ANS");
    files.SetPutBackFails(c.put_back_fails);
    MemoryDiagnostics diagnostics;
    SettleKeptFiles(kept, config, files, diagnostics);
    const MemoryFileSystem::File* live = files.Find("C:\\S\\WELCOME.ANS");
    EXPECT_EQ(live ? live->content : "", c.content) << c.what;
    EXPECT_EQ(files.KeptPaths(), c.kept) << c.what;
    EXPECT_EQ(diagnostics.Lines(), c.lines) << c.what;
  }
}

// A copy that ended well while another run keeps a file of that name now
// (it moved the new file aside to rotate it): the old file goes back, and
// nothing is said; after a copy that failed it is said all the same.
TEST(SettleKeptFilesTest, NothingIsSaidWhenAnotherRunIsRotatingTheName) {
  for (bool ended_well : {true, false}) {
    MemoryFileSystem files;
    files.AddDirectory("C:\\S");
    files.AddFile("C:\\S\\WELCOME.ANS", "old");
    RunConfig config = ConfigFor({"ANS"});
    std::vector<KeptLiveFile> kept = Delete(config, files);
    config.slots[0].copy_command_line = "COPY WELCOME2.ANS WELCOME.ANS";
    config.slots[0].copy_ended_well = ended_well;
    files.SetAnotherRunKeeps(true);
    MemoryDiagnostics diagnostics;
    SettleKeptFiles(kept, config, files, diagnostics);
    EXPECT_EQ(files.Find("C:\\S\\WELCOME.ANS")->content, "old");
    EXPECT_EQ(diagnostics.Lines().size(), ended_well ? 0u : 1u) << ended_well;
  }
}

TEST(SettleKeptFilesTest, AWildcardGivesBackEveryMatchUnderItsOwnName) {
  MemoryFileSystem files;
  files.AddDirectory("C:\\S");
  files.AddFile("C:\\S\\WELCOME.ANS", "live");
  files.AddFile("C:\\S\\WELCOME1.ANS", "one");
  files.AddFile("C:\\S\\WELCOME2.ANS", "two");
  RunConfig config;
  // With the extension ANS this makes the pattern C:\S\WELCOME*.ANS. It matches all three files,
  // including the one with nothing between WELCOME and the dot.
  config.base_path = "C:\\S\\WELCOME*";
  config.slots[0].extension = "ANS";
  for (std::size_t i = 1; i < config.slots.size(); ++i) config.slots[i].extension = "N/A";
  std::vector<KeptLiveFile> kept = Delete(config, files);
  EXPECT_EQ(files.Paths(), Paths{});
  MemoryDiagnostics diagnostics;
  SettleKeptFiles(kept, config, files, diagnostics);
  EXPECT_EQ(files.Find("C:\\S\\WELCOME1.ANS")->content, "one");
  EXPECT_EQ(files.Find("C:\\S\\WELCOME2.ANS")->content, "two");
  EXPECT_EQ(files.Find("C:\\S\\WELCOME.ANS")->content, "live");
  // All three files were kept for slot 1, whose copy command line is not set, so each line says
  // so, in the order of the kept list.
  EXPECT_EQ(diagnostics.Lines(),
            (Paths{"C:\\S\\WELCOME.ANS kept: its replacement failed (no copy command line)",
                   "C:\\S\\WELCOME1.ANS kept: its replacement failed (no copy command line)",
                   "C:\\S\\WELCOME2.ANS kept: its replacement failed (no copy command line)"}));
}

// A killed run's kept files are settled by the next deletion in their
// directory, silently, before it keeps anything of its own.
TEST(SettleKeptFilesTest, TheNextDeletionSettlesWhatAKilledRunLeft) {
  MemoryFileSystem files;
  files.AddDirectory("C:\\S");
  files.AddLeftOverKept("C:\\S\\WELCOME.ANS", "old ans");  // its name is empty
  files.AddLeftOverKept("C:\\S\\WELCOME.TXT", "old txt");  // its copy was made
  files.AddFile("C:\\S\\WELCOME.TXT", "new txt");
  // TXT belongs to no slot here, yet its left-over file is settled too: the directory counts, not
  // the slot's extension.
  RunConfig config = ConfigFor({"ANS"});
  MemoryDiagnostics diagnostics;
  StepRunner steps;
  steps.Set(ErrorRegime::kIgnoreAndContinue);
  std::vector<KeptLiveFile> kept = DeleteLiveFiles(config, files, steps, diagnostics);
  EXPECT_TRUE(diagnostics.Lines().empty());
  // WELCOME.ANS is put back first and then deleted like any live file. Without that first step its
  // name would be empty and this run would have nothing to keep.
  ASSERT_EQ(kept.size(), 1u) << "the file put back is the live file this run keeps";
  EXPECT_EQ(files.Find("C:\\S\\WELCOME.TXT")->content, "new txt");
  // WELCOME.TXT is not listed: its name already held the new file, so the old content was removed.
  EXPECT_EQ(files.KeptPaths(), Paths{"C:\\S\\WELCOME.ANS"});
  SettleKeptFiles(kept, config, files, diagnostics);
  EXPECT_EQ(files.Find("C:\\S\\WELCOME.ANS")->content, "old ans");
  EXPECT_EQ(files.KeptPaths(), Paths{});
}

}  // namespace
}  // namespace taviko
