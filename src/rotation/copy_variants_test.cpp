/*
 * Runs CopyChosenVariants over in-memory doubles and compares which command lines were started,
 * what text came out and which lines were said. With the console off, the tests read the byte
 * stream; with it on, they read rows of the display and let a child write and move the cursor in
 * between. Errors are ignored step by step, so a failed copy must still be followed by its message
 * and the next slot. Launches, bytes and diagnostics add up over the copies of one test unless
 * they are cleared.
 */
#include "rotation/copy_variants.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "testing/memory_byte_sink.h"
#include "testing/memory_diagnostics.h"
#include "testing/memory_display.h"
#include "testing/memory_file_system.h"
#include "testing/memory_launcher.h"

namespace taviko {
namespace {

// A run's state as it stands when the copies begin: each slot's source name
// picked and its target name built.
RunConfig ConfigWith(std::initializer_list<std::array<std::string, 3>> slots) {
  RunConfig config;
  std::size_t i = 0;
  for (const auto& [extension, source, target] : slots) {
    RotationSlot& slot = config.slots.at(i++);
    slot.extension = extension;
    slot.source_name = source;
    slot.target_name = target;
  }
  for (; i < config.slots.size(); ++i) config.slots[i].extension = "N/A";
  return config;
}

class CopyFixture : public ::testing::Test {
 protected:
  explicit CopyFixture(bool console) : screen_(display_, sink_, console) {}
  void Copy(RunConfig& config) {
    CommandInterpreter interpreter(launcher_, files_, environment_, screen_);
    StepRunner steps;
    steps.Set(ErrorRegime::kIgnoreAndContinue);
    CopyChosenVariants(config, screen_, interpreter, steps, diagnostics_);
  }

  // display_ and sink_ stand before screen_ because members are built in this order and screen_'s
  // constructor is given both.
  MemoryDisplay display_;
  MemoryByteSink sink_;
  TextScreen screen_;
  MemoryFileSystem files_;
  MemoryLauncher launcher_;
  // A value that begins with "/" is taken as a host path without a lookup, so files_ needs no
  // interpreter in it.
  std::vector<std::string> environment_{"COMSPEC=/bin/cmd"};
  MemoryDiagnostics diagnostics_;
};

class CopyChosenVariantsTest : public CopyFixture {
 protected:
  CopyChosenVariantsTest() : CopyFixture(false) {}
};

TEST_F(CopyChosenVariantsTest, RunsOneCopyPerSlotInUseInSlotOrderAndWritesItsMessage) {
  // Slot 2 has a source name and still gets nothing: its extension N/A alone puts it out of use.
  RunConfig config = ConfigWith({{"GIF", "LOGO2.GIF", "LOGO.GIF"},
                                 {"N/A", "LOGO1.N/A", ""},
                                 {"ANS", "C:\\ART\\LOGO3.ANS", "C:\\ART\\LOGO.ANS"}});
  Copy(config);
  EXPECT_EQ(launcher_.ArgumentTexts(),
            (std::vector<std::string>{"/C COPY LOGO2.GIF LOGO.GIF",
                                      "/C COPY C:\\ART\\LOGO3.ANS C:\\ART\\LOGO.ANS"}));
  EXPECT_EQ(sink_.bytes(),
            "(LOGO2.GIF copied to LOGO.GIF)\r\n"
            "(C:\\ART\\LOGO3.ANS copied to C:\\ART\\LOGO.ANS)\r\n");
  EXPECT_EQ(config.slots[0].copy_command_line, "COPY LOGO2.GIF LOGO.GIF");
  EXPECT_EQ(config.slots[1].copy_command_line, "");
}

TEST_F(CopyChosenVariantsTest, SaysEachLiveFileLeftUnreplacedAndNothingWhenAllWent) {
  RunConfig config = ConfigWith({{"A", "X1.A", "X.A"}, {"B", "X1.B", "X.B"}});
  Copy(config);
  EXPECT_TRUE(diagnostics_.Lines().empty());

  launcher_.SetExitStatus(1);
  Copy(config);
  // Back to 0, so the last two lines can come only from the failed start and not from a status.
  launcher_.SetExitStatus(0);
  launcher_.SetResult(LaunchResult::kCannotStart);
  Copy(config);
  EXPECT_EQ(diagnostics_.Lines(),
            (std::vector<std::string>{
                "X.A not replaced: the interpreter ended with status 1 (COPY X1.A X.A)",
                "X.B not replaced: the interpreter ended with status 1 (COPY X1.B X.B)",
                "X.A not replaced: the interpreter /bin/cmd cannot be started (COPY X1.A X.A)",
                "X.B not replaced: the interpreter /bin/cmd cannot be started (COPY X1.B X.B)"}));
  EXPECT_EQ(sink_.bytes(), std::string("(X1.A copied to X.A)\r\n(X1.B copied to X.B)\r\n") +
                               "(X1.A copied to X.A)\r\n(X1.B copied to X.B)\r\n" +
                               "(X1.A copied to X.A)\r\n(X1.B copied to X.B)\r\n")
      << "the stream is the same whatever the lines say";
}

// A slot whose live file could not be moved aside copies nothing (its line
// was said by the deletion); its message is written as every other.
TEST_F(CopyChosenVariantsTest, ASlotGivenUpRunsNoInterpreter) {
  RunConfig config = ConfigWith({{"A", "X1.A", "X.A"}, {"B", "X1.B", "X.B"}});
  config.slots[0].given_up = true;
  Copy(config);
  EXPECT_EQ(launcher_.ArgumentTexts(), std::vector<std::string>{"/C COPY X1.B X.B"});
  EXPECT_EQ(sink_.bytes(), "(X1.A copied to X.A)\r\n(X1.B copied to X.B)\r\n");
  EXPECT_TRUE(diagnostics_.Lines().empty());
  // The step returns before it sets the flag, so the first slot keeps its initial false; the
  // second gets true from status 0.
  EXPECT_FALSE(config.slots[0].copy_ended_well);
  EXPECT_TRUE(config.slots[1].copy_ended_well);
}

TEST_F(CopyChosenVariantsTest, ALineThatCannotBeBuiltIsSaidOnce) {
  // COPY and two blanks add 6 bytes to a source already at the limit. The interpreter then refuses
  // the empty line as well, but that second failure is kept quiet because copy_command_line is
  // empty; the empty target makes the line name the slot instead of a file.
  RunConfig config = ConfigWith({{"A", std::string(kMaxTextLength, 's'), ""}});
  Copy(config);
  EXPECT_TRUE(launcher_.Starts().empty());
  EXPECT_EQ(diagnostics_.Lines(),
            std::vector<std::string>{"the live file of slot 1 not replaced: the copy command "
                                     "line is not built: the text would be longer than 32767 "
                                     "bytes"});
}

TEST_F(CopyChosenVariantsTest, AllSlotsOutOfUseStartNothingAndWriteNothing) {
  RunConfig config = ConfigWith({});
  Copy(config);
  EXPECT_TRUE(launcher_.Starts().empty());
  EXPECT_EQ(sink_.bytes(), "");
}

TEST_F(CopyChosenVariantsTest, EveryMessageIsWrittenWhenNoInterpreterRuns) {
  RunConfig config = ConfigWith({{"A", "X1.A", "X.A"}, {"B", "X1.B", "X.B"}});
  for (LaunchResult result : {LaunchResult::kCannotStart, LaunchResult::kNoMemory}) {
    sink_.Clear();
    launcher_.SetResult(result);
    Copy(config);
    EXPECT_EQ(sink_.bytes(), "(X1.A copied to X.A)\r\n(X1.B copied to X.B)\r\n");
  }
  sink_.Clear();
  // This test puts no file at that DOS path, and the launcher still answers kNoMemory, so the copy
  // fails whichever of them is met first.
  environment_ = {"COMSPEC=C:\\NOWHERE\\CMD.EXE"};
  Copy(config);
  EXPECT_EQ(sink_.bytes(), "(X1.A copied to X.A)\r\n(X1.B copied to X.B)\r\n");
}

TEST_F(CopyChosenVariantsTest, ALineOver124BytesIsNotRunButItsMessageIsWritten) {
  // "COPY " + 62 + " " + 56 = 124 bytes; one more byte of target makes 125.
  std::string source(62, 's'), target(56, 't');
  RunConfig config = ConfigWith({{"A", source, target}, {"B", source, target + "u"}});
  Copy(config);
  EXPECT_EQ(launcher_.ArgumentTexts(),
            std::vector<std::string>{"/C COPY " + source + " " + target});
  EXPECT_EQ(config.slots[1].copy_command_line.size(), 125u);
  EXPECT_NE(sink_.bytes().find(target + "u)\r\n"), std::string::npos);
}

TEST_F(CopyChosenVariantsTest, ALineThatCannotBeBuiltStartsNoInterpreter) {
  // Source and target fit in a text each, the command line does not.
  std::string base(16400, 'B');
  // 5 + 16403 + 1 + 16402 = 32811 bytes, over the 32767 a text may have, though the longer name
  // alone is about half of that.
  RunConfig config = ConfigWith({{"A", base + "1.A", base + ".A"}, {"B", "X1.B", "X.B"}});
  Copy(config);
  EXPECT_EQ(config.slots[0].copy_command_line, "");
  EXPECT_EQ(launcher_.ArgumentTexts(), std::vector<std::string>{"/C COPY X1.B X.B"});
  EXPECT_NE(sink_.bytes().find(" copied to "), sink_.bytes().rfind(" copied to "))
      << "both messages are written";
}

class CopyOnTheConsoleTest : public CopyFixture {
 protected:
  CopyOnTheConsoleTest() : CopyFixture(true) {}
  // A row of the display without its trailing blanks.
  std::string Text(int row) const {
    std::string text = display_.Row(row);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // Proves on a throwaway x that text reaches the display, for otherwise the row checks would be
  // reading an idle one, then clears it away.
  void SetUp() override {
    screen_.Open();
    screen_.Locate(2, 3);
    screen_.WriteText("x");
    ASSERT_EQ(display_.Cell(2, 3), 'x') << "the console text screen writes to the display";
    screen_.Clear();
  }
};

TEST_F(CopyOnTheConsoleTest, EachOutputStartsOnItsRowAndTheMessageAtColumn28) {
  launcher_.SetChild([&](std::size_t i) {
    // i counts launches, not slots: launch 0 is slot 1 on row 14 + 1 = 15, launch 1 is slot 3 on
    // row 14 + 3 = 17.
    EXPECT_EQ(display_.Cursor().row, 15 + static_cast<int>(i) * 2);
    EXPECT_EQ(display_.Cursor().column, 1);
    EXPECT_TRUE(display_.CursorVisible());
    display_.ChildWrites("        1 file(s) copied");
    display_.ChildMovesCursor({display_.Cursor().row + 1, 1});
  });
  RunConfig config =
      ConfigWith({{"GIF", "LOGO2.GIF", "LOGO.GIF"}, {"N/A", "", ""}, {"ANS", "W1.ANS", "W.ANS"}});
  display_.PutCells(16, 1, "untouched");
  Copy(config);
  // The child's 24 characters and three untouched blanks fill columns 1 to 27, so the message
  // opens at 28 although the child left the cursor a row lower.
  EXPECT_EQ(Text(15), "        1 file(s) copied   (LOGO2.GIF copied to LOGO.GIF)");
  EXPECT_EQ(Text(16), "untouched");
  EXPECT_EQ(Text(17), "        1 file(s) copied   (W1.ANS copied to W.ANS)");
  EXPECT_EQ(screen_.CursorRow(), 18);
  EXPECT_EQ(screen_.CursorColumn(), 1);
}

TEST_F(CopyOnTheConsoleTest, AnOutputOfTwoRowsIsPartlyCoveredByTheNextSlot) {
  launcher_.SetChild([&](std::size_t i) {
    int row = display_.Cursor().row;
    display_.ChildWrites(i == 0 ? "first row of a long complaint" : "second");
    display_.ChildMovesCursor({row + 1, 1});
    if (i == 0) {
      display_.ChildWrites("another row that stays");
      display_.ChildMovesCursor({row + 2, 1});
    }
  });
  RunConfig config = ConfigWith({{"A", "X1.A", "X.A"}, {"B", "X1.B", "X.B"}});
  Copy(config);
  // The child wrote 29 characters and the message covers the last two. Its second row then loses
  // "anothe" to the 6 letters of "second", and the rest stays because no row is cleared before a
  // copy.
  EXPECT_EQ(Text(15), "first row of a long complai(X1.A copied to X.A)");
  EXPECT_EQ(Text(16), "secondr row that stays     (X1.B copied to X.B)");
}

TEST_F(CopyOnTheConsoleTest, ACursorLeftOnRow25ScrollsBeforeTheMessage) {
  display_.PutCells(1, 1, "top row");
  display_.PutCells(2, 1, "second row");
  launcher_.SetChild([&](std::size_t) { display_.ChildMovesCursor({25, 1}); });
  RunConfig config = ConfigWith({{"A", "X1.A", "X.A"}});
  Copy(config);
  // The scroll has to come before the message is written: had it come after, the message would
  // stand on row 14.
  EXPECT_EQ(Text(1), "second row");
  EXPECT_EQ(Text(15), std::string(27, ' ') + "(X1.A copied to X.A)");
}

TEST_F(CopyOnTheConsoleTest, AChangedDisplayModeLeavesTheMessageOnABlankScreen) {
  display_.PutCells(3, 1, "title");
  launcher_.SetChild([&](std::size_t) {
    display_.ChildWrites("graphics");
    display_.ChildChangesMode();
  });
  RunConfig config = ConfigWith({{"A", "X1.A", "X.A"}});
  Copy(config);
  // Both the title and the child's own "graphics" on row 15 are gone, so the message stands behind
  // 27 blanks.
  EXPECT_EQ(Text(3), "");
  EXPECT_EQ(Text(15), std::string(27, ' ') + "(X1.A copied to X.A)");
}

}  // namespace
}  // namespace taviko
