#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/run_error.h"
#include "screen/status_layout.h"
#include "screen/text_screen.h"
#include "testing/memory_byte_sink.h"
#include "testing/memory_clock.h"
#include "testing/memory_devices.h"
#include "testing/memory_diagnostics.h"
#include "testing/memory_display.h"
#include "testing/memory_file_system.h"
#include "testing/memory_launcher.h"

namespace taviko {
namespace {

MemoryDevices Unavailable() {
  MemoryDevices devices;
  devices.available = false;
  return devices;
}

// Thirteen records, one per line.
const char kGoodConfig[] =
    "reserved\r\n1\r\nLOGO\r\nTXT\r\n3\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\n";

class RunSequenceTest : public ::testing::Test {
 protected:
  int Run(std::string_view tail, bool console = true) {
    // The initialisers follow the member order of RunServices. The fakes are bound by reference
    // and can be inspected after the run, while the environment, the key wait, the interpreter
    // host and the root flag are copied, so a test must set those before it calls Run.
    RunServices services{display_, sink_,        console,       files_,       devices_, launcher_,
                         clock_,   environment_, wait_for_key_, diagnostics_, host_,    as_root_};
    return RunSequence(tail, services);
  }
  // The configuration under the names the reader may ask for.
  void AddConfig(const std::string& name, const std::string& content) {
    files_.AddFile(name, content);
    files_.AddFile("C:\\" + name, content);
  }
  std::string Trimmed(int row) const {
    std::string text = display_.Row(row);
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  void ExpectFrameOnRows1To12() const {
    // The expected frame is drawn afresh on a second display, so a change in DrawStatusFrame needs
    // no change here. This fits only runs that never fill the slot table, which is drawn into the
    // same frame.
    MemoryDisplay expected;
    MemoryByteSink ignored;
    TextScreen screen(expected, ignored, true);
    screen.Open();
    DrawStatusFrame(screen);
    for (int row = 1; row <= 12; ++row) EXPECT_EQ(display_.Row(row), expected.Row(row)) << row;
  }
  // EndRun puts the cursor on row 21, or on the last row of a shorter display, which such a test
  // passes in.
  void ExpectEndOfRun(int row = kEndRow) const {
    EXPECT_EQ(display_.Cursor().row, row);
    EXPECT_EQ(display_.Cursor().column, kEndColumn);
    EXPECT_TRUE(display_.CursorVisible());
    EXPECT_TRUE(display_.Restored());
  }

  MemoryDisplay display_;
  MemoryByteSink sink_;
  MemoryFileSystem files_;
  MemoryDevices devices_ = Unavailable();
  MemoryLauncher launcher_;
  MemoryClock clock_;
  std::vector<std::string> environment_{"COMSPEC=/bin/interpreter"};
  // Empty unless a test sets it, so by default a fatal error shows no prompt and does not wait.
  std::function<void()> wait_for_key_;
  MemoryDiagnostics diagnostics_;
  InterpreterHost host_;
  bool as_root_ = false;
};

// A missing configuration is an ordinary end: the rotation is skipped, so nothing is deleted or
// started, and the status is still 0.
TEST_F(RunSequenceTest, MissingConfigurationIsReportedUnderTheFrame) {
  EXPECT_EQ(Run(""), 0);
  ExpectFrameOnRows1To12();
  EXPECT_EQ(Trimmed(13), "Error accessing Specified file 'TAVIKO.CFG' Please check");
  EXPECT_EQ(Trimmed(14), " to see that it exists and contains the first Nine lines!");
  for (int row = 15; row <= 25; ++row) EXPECT_EQ(Trimmed(row), "") << row;
  ExpectEndOfRun();
  EXPECT_TRUE(files_.DeleteLog().empty());
  EXPECT_TRUE(launcher_.Starts().empty());
  EXPECT_EQ(sink_.bytes(), "");
  EXPECT_EQ(diagnostics_.Lines(),
            std::vector<std::string>{"TAVIKO.CFG cannot be read: the file does not exist"});
}

TEST_F(RunSequenceTest, UnreadableConfigurationsGetTheSameReport) {
  struct Case {
    std::string tail;
    std::string file;
    std::string content;
    std::string named;
    std::string said;  // the reason on standard error
  };
  std::string twelve(kGoodConfig);
  // Cuts the last count, which leaves twelve of the thirteen records.
  twelve.erase(twelve.rfind("0\r\n"));
  std::string unix_ends(kGoodConfig);
  // Removes every carriage return. Line feeds alone do not end a record, so the whole file reads
  // as one record and the second is missing.
  for (std::size_t at = unix_ends.find('\r'); at != std::string::npos; at = unix_ends.find('\r'))
    unix_ends.erase(at, 1);
  const Case cases[] = {
      {"", "TAVIKO.CFG", twelve, "TAVIKO.CFG", "the file ends after record 12"},
      {"", "TAVIKO.CFG", "", "TAVIKO.CFG", "the file holds no record at all"},
      {"", "TAVIKO.CFG", unix_ends, "TAVIKO.CFG",
       "the file ends after record 1; its lines end in LF only: save it with CR LF line ends"},
      {"my.cfg", "OTHER.CFG", kGoodConfig, "MY.CFG", "the file does not exist"},
      {"my.cfg old", "OTHER.CFG", kGoodConfig, "MY.CFG OLD", "the file does not exist"},
      {"a*.cfg", "OTHER.CFG", kGoodConfig, "A*.CFG",
       "the name breaks the DOS name rules or holds a wildcard"},
      {"kybd:", "OTHER.CFG", kGoodConfig, "KYBD:", "the keyboard cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail + " / " + c.file);
    display_ = MemoryDisplay();
    files_ = MemoryFileSystem();
    diagnostics_ = MemoryDiagnostics();
    AddConfig(c.file, c.content);
    EXPECT_EQ(Run(c.tail), 0);
    // ASSERT stops the test here if there is no line, before element 0 is read.
    ASSERT_EQ(diagnostics_.Lines().size(), 1u);
    // Only the start of the line is compared, because a hint may follow the reason when the file
    // does not exist.
    EXPECT_EQ(diagnostics_.Lines()[0].rfind(c.named + " cannot be read: " + c.said, 0), 0u)
        << diagnostics_.Lines()[0];
    EXPECT_EQ(Trimmed(13), "Error accessing Specified file '" + c.named + "' Please check");
    EXPECT_EQ(Trimmed(14), " to see that it exists and contains the first Nine lines!");
    ExpectEndOfRun();
    EXPECT_TRUE(launcher_.Starts().empty());
  }
}

TEST_F(RunSequenceTest, LineFeedsInsideRecordsAreNamedWhenTheConfigurationIsRead) {
  // Records 1 and 4 run over a lone line feed; the rules drop it from the
  // extension, so the rotation is the good one's.
  AddConfig("TAVIKO.CFG",
            "reserved\nnotes\r\n1\r\nLOGO\r\nT\nXT\r\n3\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/"
            "A\r\n0\r\n");
  files_.AddFile("C:\\LOGO.TXT", "live");
  EXPECT_EQ(Run(""), 0);
  ASSERT_FALSE(diagnostics_.Lines().empty());
  const std::string& line = diagnostics_.Lines()[0];
  EXPECT_EQ(line.rfind("TAVIKO.CFG: warning: line feeds without a carriage return were taken into "
                       "records 1 (reserved text), 4 (extension 1): a line ends only at a carriage "
                       "return, so a file saved with Unix line ends runs several lines into one "
                       "record; its lines end in LF only: save it with CR LF line ends",
                       0),
            0u)
      << line;
  EXPECT_EQ(launcher_.Starts().size(), 1u) << "the records are still read as the rules say";
}

TEST_F(RunSequenceTest, AConfigurationThatAnotherAccountCouldWriteStopsARunAsRoot) {
  AddConfig("TAVIKO.CFG", kGoodConfig);
  files_.AddFile("C:\\LOGO.TXT", "live");
  FileOwnership group_writable{true, true, true, false, "user 0"};
  // Both names added by AddConfig get the ownership, so the file is refused whichever name the
  // reader opens.
  files_.SetOwnership("TAVIKO.CFG", group_writable);
  files_.SetOwnership("C:\\TAVIKO.CFG", group_writable);
  as_root_ = true;
  EXPECT_EQ(Run(""), 0);
  EXPECT_EQ(Trimmed(13), "Error accessing Specified file 'TAVIKO.CFG' Please check");
  ExpectEndOfRun();
  EXPECT_TRUE(files_.DeleteLog().empty());
  EXPECT_TRUE(launcher_.Starts().empty());
  EXPECT_EQ(diagnostics_.Lines(),
            std::vector<std::string>{"TAVIKO.CFG is not trusted: it is writable by its group "
                                     "(chmod go-w 'C:\\TAVIKO.CFG')"});
  // The same file steers a run of any other user.
  display_ = MemoryDisplay();
  as_root_ = false;
  EXPECT_EQ(Run(""), 0);
  EXPECT_EQ(Trimmed(13), "");
  EXPECT_EQ(launcher_.Starts().size(), 1u);
}

// The text before the name takes 32 characters and the name 60, together 92, too many for a row of
// 80 columns. The name moves to the next row as a whole and is not split.
TEST_F(RunSequenceTest, LongConfigurationNameStartsOnTheNextRow) {
  std::string name(60, 'N');
  EXPECT_EQ(Run(name), 0);
  EXPECT_EQ(Trimmed(13), "Error accessing Specified file '");
  EXPECT_EQ(Trimmed(14), name + "' Please check");
  EXPECT_EQ(Trimmed(15), " to see that it exists and contains the first Nine lines!");
  ExpectEndOfRun();
}

TEST_F(RunSequenceTest, RedirectedOutputGetsTheFrameAndTheReportAsAByteStream) {
  MemoryDisplay unused;
  MemoryByteSink frame;
  TextScreen screen(unused, frame, false);
  DrawStatusFrame(screen);
  const std::string name(60, 'n');

  EXPECT_EQ(Run(name, false), 0);
  // The whole stream is compared, so opening the screen and placing the cursor at the end must add
  // no bytes. The lower-case name comes out in capitals.
  EXPECT_EQ(sink_.bytes(), frame.bytes() + "Error accessing Specified file '\r\n" +
                               std::string(60, 'N') + "' Please check\r\n" +
                               " to see that it exists and contains the first Nine lines!\r\n");
  EXPECT_EQ(display_.PutCallCount(), 0);
  EXPECT_TRUE(display_.Restored());
}

TEST_F(RunSequenceTest, ReadableConfigurationRotatesAndEndsOnRow21) {
  AddConfig("TAVIKO.CFG", kGoodConfig);
  EXPECT_EQ(Run(""), 0);
  ExpectEndOfRun();
  EXPECT_EQ(Trimmed(13), "") << "no report";
  EXPECT_EQ(launcher_.Starts().size(), 1u) << "one slot in use";
  EXPECT_TRUE(diagnostics_.Lines().empty()) << "a missing live file is the first run's case";
}

TEST_F(RunSequenceTest, EveryFailingCopyStillEndsTheRunNormally) {
  AddConfig("TAVIKO.CFG", kGoodConfig);
  // The interpreter cannot be started, yet this only abandons the copy and the status stays 0. The
  // expected line names LOGO3.TXT because the pick is seeded from the fake clock, whose default
  // time leads to variant 3.
  launcher_.SetResult(LaunchResult::kCannotStart);
  EXPECT_EQ(Run(""), 0);
  ExpectEndOfRun();
  EXPECT_EQ(diagnostics_.Lines(),
            std::vector<std::string>{"LOGO.TXT not replaced: the interpreter /bin/interpreter "
                                     "cannot be started (COPY LOGO3.TXT LOGO.TXT)"});
}

TEST_F(RunSequenceTest, WithoutComspecOrCommandComTheHostsInterpreterRuns) {
  AddConfig("TAVIKO.CFG", kGoodConfig);
  // With COMSPEC gone and no COMMAND.COM among the files, the fallback path is what remains.
  environment_ = {"PATH=/bin"};
  host_.fallback_path = "/opt/taviko/bin/taviko-command";
  EXPECT_EQ(Run(""), 0);
  ASSERT_EQ(launcher_.Starts().size(), 1u);
  EXPECT_EQ(launcher_.Starts()[0].host_path, "/opt/taviko/bin/taviko-command");
  EXPECT_TRUE(diagnostics_.Lines().empty()) << "every step succeeded";
}

// The end row is the smaller of 21 and the display's 18 rows.
TEST_F(RunSequenceTest, SmallDisplayEndsTheRunOnItsLastRow) {
  display_ = MemoryDisplay({18, 80});
  EXPECT_EQ(Run(""), 0);
  ExpectEndOfRun(18);
}

TEST_F(RunSequenceTest, OneRowAndTinyDisplaysStillCompleteTheRun) {
  for (DisplaySize size :
       {DisplaySize{1, 80}, DisplaySize{1, 1}, DisplaySize{2, 1}, DisplaySize{3, 10}}) {
    SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
    display_ = MemoryDisplay(size);
    files_ = MemoryFileSystem();
    // The launcher is replaced as well, or the starts of earlier sizes would add up and the count
    // of 1 would fail.
    launcher_ = MemoryLauncher();
    AddConfig("TAVIKO.CFG", kGoodConfig);
    EXPECT_EQ(Run(""), 0);
    ExpectEndOfRun(std::min(size.rows, kEndRow));
    EXPECT_EQ(launcher_.Starts().size(), 1u) << "the copy still runs";
  }
}

TEST_F(RunSequenceTest, FatalErrorIsShownAndAwaitsAKeyOnATerminal) {
  AddConfig("TAVIKO.CFG", kGoodConfig);
  // The broken clock throws when the variants are picked. Its exception is not a RunError, so it
  // is not abandoned with its step but reaches the last handler of RunSequence, which returns 255.
  clock_.broken = true;
  int waits = 0;
  wait_for_key_ = [&] {
    ++waits;
    EXPECT_TRUE(display_.CursorVisible()) << "the prompt shows the cursor";
  };
  EXPECT_EQ(Run(""), kFatalExitStatus);
  EXPECT_EQ(waits, 1);
  // After the frame the cursor is on row 13. FatalError ends that line first, so the message lands
  // on row 14, the prompt on row 16 after one empty row, and the cursor on row 17.
  EXPECT_EQ(Trimmed(13), "");
  EXPECT_EQ(Trimmed(14), "Internal error in clock out of order");
  EXPECT_EQ(Trimmed(15), "");
  EXPECT_EQ(Trimmed(16), "Press any key to return to system");
  EXPECT_EQ(display_.Cursor().row, 17);
  EXPECT_EQ(display_.Cursor().column, 1);
  EXPECT_TRUE(display_.CursorVisible());
  EXPECT_TRUE(display_.Restored());
}

TEST_F(RunSequenceTest, FatalErrorWithRedirectionDoesNotWait) {
  AddConfig("TAVIKO.CFG", kGoodConfig);
  clock_.broken = true;
  EXPECT_EQ(Run("", false), kFatalExitStatus);
  // Keeps what follows the last 0xD9 byte, which belongs to the frame. Of the two line ends that
  // remain in front, the first closes the frame's last line and the second is the one FatalError
  // writes before its message.
  std::string tail = sink_.bytes().substr(sink_.bytes().rfind('\xD9') + 1);
  EXPECT_EQ(tail, "\r\n\r\nInternal error in clock out of order\r\n");
}

}  // namespace
}  // namespace taviko
