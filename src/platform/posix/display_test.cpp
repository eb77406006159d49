/*
 * Runs the console display in a child process on a pseudo-terminal and checks the bytes it sends
 * there. RunOnPty forks, gathers the output until the terminal closes and, through a callback,
 * lets a test play the terminal's part: answer cursor questions, type keys, resize. A failed
 * expectation in the child would be lost to the parent, so a child with something to tell prints
 * it in brackets and the test looks for that text. The last test needs no terminal and checks the
 * parser of cursor reports on plain strings.
 */
#include "platform/display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/posix/terminal.h"

namespace taviko {
namespace {

struct PtyRun {
  std::string output;  // everything the child wrote to the terminal
  int status = 0;      // as waitpid gives it
};

// Runs `child` in a new process whose controlling terminal and standard
// streams are a fresh 80x25 pseudo-terminal. `answer` sees the output so far
// and may write to the terminal's other side; it returns how much of the
// output it has dealt with.
PtyRun RunOnPty(const std::function<void()>& child,
                const std::function<void(int master, const std::string& output)>& answer = {}) {
  struct winsize size {};
  // The tests count on this size: 25 rows give a scrolling region of rows 1 to 24.
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  // What the tests have written but not yet flushed must not reach the
  // child's terminal when the child flushes its copy of the buffer.
  std::fflush(nullptr);
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    child();
    // Skips the exit handlers and static destructors of the copied test process. It does not flush
    // stdio either, so a child that prints must flush before it returns.
    _exit(0);
  }
  PtyRun run;
  if (pid < 0) {
    ADD_FAILURE() << "forkpty failed";
    return run;
  }
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO once the child has gone
    run.output.append(buffer, static_cast<std::size_t>(n));
    // Gets the whole output so far after each read, so an old question is seen again and the
    // callback must remember what it has answered.
    if (answer) answer(master, run.output);
  }
  // Comes after the output has been read to its end; a child waiting for room in the terminal
  // would otherwise never exit.
  waitpid(pid, &run.status, 0);
  close(master);
  return run;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(TerminalDisplayTest, DrawsWithItsModesAndPutsTheTerminalBack) {
  PtyRun run = RunOnPty([] {
    std::unique_ptr<Display> display = OpenConsoleDisplay();
    DisplaySize size = display->Size();
    display->ShowCursor(false);
    // Code page 437 bytes: 0xDA, 0xC4 and 0x01 must come out as a corner, a line and a face, three
    // bytes of UTF-8 each.
    display->PutCells(2, 3, std::string("\xDA\xC4\x01 A", 5));
    // Rows 1 to 24 are the whole region, so the display sets no other one: it moves to row 24 and
    // sends an index.
    display->ScrollUp(1, size.rows - 1);
    display->PlaceCursor(21, 1);
    display->Restore();
  });
  const std::string& out = run.output;
  ASSERT_TRUE(WIFEXITED(run.status));
  std::size_t enter = out.find("\x1B[?7l");
  ASSERT_NE(enter, std::string::npos) << "auto-wrap off";
  EXPECT_NE(out.find("\x1B[1;24r"), std::string::npos) << "scrolling region of rows 1 to 24";
  EXPECT_NE(out.find("\x1B[?25l"), std::string::npos) << "cursor hidden";
  EXPECT_NE(out.find("\x1B[2;3H\xE2\x94\x8C\xE2\x94\x80\xE2\x98\xBA A"), std::string::npos)
      << "placed glyphs as UTF-8";
  // The literal is split because D is a hex digit and would join the escape \x1B.
  EXPECT_NE(out.find("\x1B[24;1H\x1B"
                     "D"),
            std::string::npos)
      << "scroll by index on row 24";
  // The last full-region reset begins the restore, so this tail holds what Restore sent after it:
  // auto-wrap on, the wanted cursor place and, last, the visible cursor.
  std::string end = out.substr(out.rfind("\x1B[r"));
  EXPECT_NE(end.find("\x1B[?7h"), std::string::npos);
  EXPECT_NE(end.find("\x1B[21;1H"), std::string::npos);
  EXPECT_TRUE(end.ends_with("\x1B[?25h")) << testing::PrintToString(end);
  EXPECT_EQ(out.find("\x1B[?1049"), std::string::npos) << "no alternate screen";
}

TEST(TerminalDisplayTest, DestructionRestoresWhenRestoreWasNotCalled) {
  PtyRun run = RunOnPty([] {
    std::unique_ptr<Display> display = OpenConsoleDisplay();
    display->PutCells(1, 1, "x");
  });
  // The last switch of each kind tells how the terminal is left.
  std::size_t last_off = run.output.rfind("\x1B[?7l");
  std::size_t last_on = run.output.rfind("\x1B[?7h");
  ASSERT_NE(last_on, std::string::npos);
  EXPECT_GT(last_on, last_off);
  EXPECT_TRUE(run.output.ends_with("\x1B[?25h"));
}

TEST(TerminalDisplayTest, TerminationSignalsRestoreTheTerminalAndStillEndTheProcess) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    PtyRun run = RunOnPty([signal_number] {
      std::unique_ptr<Display> display = OpenConsoleDisplay();
      display->PutCells(5, 1, "mid-run");
      // Without this the text would still be in the display's buffer when the signal ends the
      // process, and the test could not find it.
      display->Flush();
      raise(signal_number);
      _exit(3);  // not reached
    });
    // The signal itself must end the process; a handler that restored the terminal and then called
    // _exit would show as a normal exit.
    ASSERT_TRUE(WIFSIGNALED(run.status));
    EXPECT_EQ(WTERMSIG(run.status), signal_number);
    std::size_t text = run.output.find("mid-run");
    ASSERT_NE(text, std::string::npos);
    std::string after = run.output.substr(text);
    EXPECT_NE(after.find("\x1B[r"), std::string::npos);
    EXPECT_NE(after.find("\x1B[?7h"), std::string::npos);
    EXPECT_TRUE(after.ends_with("\x1B[?25h")) << testing::PrintToString(after);
  }
}

TEST(TerminalDisplayTest, ChildHandOverReadsTheCursorBack) {
  PtyRun run = RunOnPty(
      [] {
        std::unique_ptr<Display> display = OpenConsoleDisplay();
        display->PlaceCursor(15, 1);
        display->ReleaseForChild();
        ChildOutcome outcome = display->ReclaimAfterChild();
        display->Restore();
        if (outcome.cursor)
          std::printf("[cursor %d,%d changed %d]", outcome.cursor->row, outcome.cursor->column,
                      int(outcome.mode_changed));
        else
          std::printf("[no cursor]");
        std::fflush(stdout);
      },
      [answered = false](int master, const std::string& output) mutable {
        if (!answered && output.find("\x1B[6n") != std::string::npos) {
          answered = true;
          (void)!write(master, "\x1B[17;9R", 7);
        }
      });
  const std::string& out = run.output;
  EXPECT_NE(out.find("[cursor 17,9 changed 0]"), std::string::npos) << testing::PrintToString(out);
  std::size_t release = out.find("\x1B[15;1H");
  ASSERT_NE(release, std::string::npos) << "cursor placed for the child";
  std::size_t query = out.find("\x1B[6n");
  // What was sent last before the question is what a child program would have found, so each last
  // "on" must come after the last "off".
  std::string handed = out.substr(0, query);
  EXPECT_GT(handed.rfind("\x1B[?25h"), handed.rfind("\x1B[?25l")) << "visible for the child";
  EXPECT_GT(handed.rfind("\x1B[?7h"), handed.rfind("\x1B[?7l")) << "auto-wrap on for the child";
  EXPECT_EQ(Count(out.substr(query), "\x1B[1;24r"), 1u) << "program modes back after the child";
}

// Five children in one run, as a run with five slots hands the terminal
// over: a terminal that answers is asked after each of them, one that never
// answers only after the first.
std::string FiveHandOvers() {
  std::unique_ptr<Display> display = OpenConsoleDisplay();
  std::string answers;
  for (int child = 0; child < 5; ++child) {
    display->PlaceCursor(10 + child, 1);
    display->ReleaseForChild();
    ChildOutcome outcome = display->ReclaimAfterChild();
    answers += outcome.cursor ? std::to_string(outcome.cursor->row) : std::string("-");
    answers += ' ';
  }
  display->Restore();
  return answers;
}

TEST(TerminalDisplayTest, ASilentTerminalIsAskedOnceAndATalkativeOneEveryTime) {
  struct Case {
    const char* name;
    bool answers;
    std::size_t questions;
    const char* outcomes;
  };
  // The display allows 500 ms for all the reports of one run. The silent terminal is expected to
  // use that up with the first question, so the other four hand-overs ask nothing.
  const Case cases[] = {
      {"answering", true, 5, "[10 11 12 13 14 ]"},
      {"silent", false, 1, "[- - - - - ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyRun run = RunOnPty(
        [] {
          std::string answers = FiveHandOvers();
          std::printf("[%s]", answers.c_str());
          std::fflush(stdout);
        },
        [answers = c.answers, asked = std::size_t{0}](int master,
                                                      const std::string& output) mutable {
          if (!answers) return;
          // Counting the questions already answered keeps old output from getting a second reply.
          // The first report says row 10, the fifth row 14.
          for (; Count(output, "\x1B[6n") > asked; ++asked) {
            std::string report = "\x1B[" + std::to_string(10 + asked) + ";1R";
            (void)!write(master, report.data(), report.size());
          }
        });
    EXPECT_EQ(Count(run.output, "\x1B[6n"), c.questions) << testing::PrintToString(run.output);
    EXPECT_NE(run.output.find(c.outcomes), std::string::npos) << testing::PrintToString(run.output);
  }
}

// Keys typed while the display is held (before the cursor report, with it,
// after it) are not echoed and are still there for the next reader.
TEST(TerminalDisplayTest, TypedKeysAreNotEchoedAndOutliveTheCursorReport) {
  PtyRun run = RunOnPty(
      [] {
        // Whether this system lets a program put typed keys back.
        char probe = '\x01';
        std::printf("[put back %d]", ioctl(STDIN_FILENO, TIOCSTI, &probe) == 0 ? 1 : 0);
        std::fflush(stdout);
        // Drops the probe byte, which a successful probe leaves in the input and which would count
        // as typed.
        tcflush(STDIN_FILENO, TCIFLUSH);
        std::unique_ptr<Display> display = OpenConsoleDisplay();
        display->PlaceCursor(15, 1);
        display->ReleaseForChild();
        ChildOutcome outcome = display->ReclaimAfterChild();
        display->Restore();
        // What the shell would read next.
        std::string typed;
        struct pollfd ready {
          STDIN_FILENO, POLLIN, 0
        };
        char buffer[64];
        while (poll(&ready, 1, 300) > 0) {
          ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
          if (n <= 0) break;
          typed.append(buffer, static_cast<std::size_t>(n));
        }
        std::printf("[cursor %d typed %s]", outcome.cursor ? outcome.cursor->row : 0,
                    testing::PrintToString(typed).c_str());
        std::fflush(stdout);
      },
      [answered = false](int master, const std::string& output) mutable {
        if (!answered && output.find("\x1B[6n") != std::string::npos) {
          answered = true;
          // The report stands among typed keys: after a command line and an arrow key, before
          // another command. The -1 leaves out the closing null byte.
          const char typed[] = "ls -l\r\x1B[A\x1B[17;9Rpwd\r";
          (void)!write(master, typed, sizeof typed - 1);
        }
      });
  const std::string& out = run.output;
  if (out.find("[put back 1]") != std::string::npos) {
    // The report is cut out and the rest keeps its order, with each typed carriage return read as
    // a newline. The backslashes are literal because PrintToString writes escapes.
    EXPECT_NE(out.find("[cursor 17 typed \"ls -l\\n\\x1B[Apwd\\n\"]"), std::string::npos)
        << testing::PrintToString(out);
  } else {
    // Where keys cannot be put back, the reported row is checked but not what is left to read.
    EXPECT_NE(out.find("[cursor 17 typed"), std::string::npos) << testing::PrintToString(out);
  }
  // Cut before the child's own report, which prints the typed keys and would look like an echo.
  std::string before = out.substr(0, out.find("[cursor"));
  EXPECT_EQ(before.find("ls -l"), std::string::npos)
      << "no echo: " << testing::PrintToString(before);
  EXPECT_EQ(before.find("pwd"), std::string::npos) << "no echo";
}

TEST(TerminalDisplayTest, ChildThatResizesTheTerminalChangesTheMode) {
  PtyRun run = RunOnPty(
      [] {
        std::unique_ptr<Display> display = OpenConsoleDisplay();
        display->ReleaseForChild();
        std::printf("[ready]");
        std::fflush(stdout);
        // Holds the child between release and reclaim. The terminal hands over input by lines,
        // hence the newline in "g\n".
        char go[2];
        (void)!read(STDIN_FILENO, go, 2);  // the test has resized the terminal
        // A new size is reported as a mode change without asking for the cursor, so the callback
        // has no question to answer.
        ChildOutcome outcome = display->ReclaimAfterChild();
        display->ResetTextMode();
        DisplaySize size = display->Size();
        display->Restore();
        std::printf("[changed %d size %dx%d]", int(outcome.mode_changed), size.rows, size.columns);
        std::fflush(stdout);
      },
      [resized = false](int master, const std::string& output) mutable {
        if (!resized && output.find("[ready]") != std::string::npos) {
          resized = true;
          struct winsize size {};
          size.ws_row = 40;
          size.ws_col = 100;
          ioctl(master, TIOCSWINSZ, &size);
          (void)!write(master, "g\n", 2);
        }
      });
  EXPECT_NE(run.output.find("[changed 1 size 40x100]"), std::string::npos)
      << testing::PrintToString(run.output);
  EXPECT_NE(run.output.find("\x1B[1;39r"), std::string::npos) << "region of the new size";
}

TEST(TerminalDisplayTest, BackgroundJobNeverAsksWhereTheCursorIs) {
  PtyRun run = RunOnPty(
      [] {
        pid_t job = fork();
        if (job == 0) {
          setpgid(0, 0);  // a job of the terminal that is not in the foreground
          int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
          _exit(QueryCursorPosition(tty, 300) ? 1 : 0);
        }
        int status = 0;
        // WUNTRACED also reports a job that was stopped, as terminal access from the background
        // can do; without it the test would hang.
        waitpid(job, &status, WUNTRACED);
        if (WIFSTOPPED(status)) {
          kill(job, SIGKILL);
          waitpid(job, &status, 0);
          std::printf("[stopped]");
        } else {
          std::printf("[exit %d]", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        std::fflush(stdout);
      },
      [](int master, const std::string& output) {
        // Answers a question that should not come, so that a job that does ask gets a position and
        // exits with 1.
        if (output.ends_with("\x1B[6n")) (void)!write(master, "\x1B[3;4R", 6);
      });
  EXPECT_NE(run.output.find("[exit 0]"), std::string::npos) << testing::PrintToString(run.output);
  EXPECT_EQ(run.output.find("\x1B[6n"), std::string::npos)
      << "the answer would reach the foreground";
}

TEST(CursorReportTest, FindsThePositionAmongOtherBytes) {
  struct Case {
    std::string answer;
    std::optional<CellPosition> position;
  };
  // Other bytes before the report are passed over. A report without its final R, its row or its
  // leading escape gives nothing, and neither does 0;0, since rows and columns count from 1.
  const Case cases[] = {
      {"\x1B[5;7R", CellPosition{5, 7}},
      {"typed\x1B[25;80R", CellPosition{25, 80}},
      {"\x1B[A\x1B[12;1R", CellPosition{12, 1}},
      {"\x1B[12;1", std::nullopt},
      {"\x1B[;1R", std::nullopt},
      {"\x1B[0;0R", std::nullopt},
      {"12;1R", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.answer));
    std::optional<CellPosition> got = ParseCursorReport(c.answer);
    ASSERT_EQ(got.has_value(), c.position.has_value());
    if (got) {
      EXPECT_EQ(got->row, c.position->row);
      EXPECT_EQ(got->column, c.position->column);
    }
  }
}

}  // namespace
}  // namespace taviko
