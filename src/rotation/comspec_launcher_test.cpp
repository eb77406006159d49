/*
 * Checks the path from COMSPEC to a started program, first the choice of string alone, then whole
 * runs. The fixture wires an interpreter to an in-memory display, sink, file system and launcher.
 * Tests arrange the environment, files or launch result, run a line, and then look at the recorded
 * starts or the kind of error.
 */
#include "rotation/comspec_launcher.h"

#include <gtest/gtest.h>

#include "base/run_error.h"
#include "platform/file_names.h"
#include "platform/memory_byte_sink.h"
#include "platform/memory_display.h"
#include "platform/memory_file_system.h"
#include "platform/memory_launcher.h"
#include "testing/kind_of.h"

namespace taviko {
namespace {

TEST(InterpreterPathTest, TakesTheFirstStringBeginningExactlyWithComspec) {
  struct Case {
    std::vector<std::string> environment;
    std::string path;
  };
  // Only the exact upper-case prefix counts, and the first match wins even when its value is
  // empty: "COMSPEC=" before "COMSPEC=/later" gives an empty path, not the default and not /later.
  const Case cases[] = {
      {{}, "\\COMMAND.COM"},
      {{"PATH=/bin", "COMSPEC=/opt/cmd"}, "/opt/cmd"},
      {{"COMSPEC=/first", "COMSPEC=/second"}, "/first"},
      {{"comspec=/lower", "Comspec=/mixed"}, "\\COMMAND.COM"},
      {{"COMSPECX=/x", "COMSPEC", " COMSPEC=/blank"}, "\\COMMAND.COM"},
      {{"COMSPEC=", "COMSPEC=/later"}, ""},
      {{"COMSPEC=C:\\DOS\\COMMAND.COM =x"}, "C:\\DOS\\COMMAND.COM =x"},
  };
  for (const Case& c : cases) EXPECT_EQ(InterpreterPath(c.environment), c.path);
}

class CommandInterpreterTest : public ::testing::Test {
 protected:
  void Use(std::vector<std::string> environment) { environment_ = std::move(environment); }
  void Run(const std::string& line) {
    // Built anew for each line. It keeps a reference to environment_, so the fixture's vector has
    // to outlive it.
    CommandInterpreter interpreter(launcher_, files_, environment_, screen_);
    interpreter.Run(line);
  }

  MemoryDisplay display_;
  MemoryByteSink sink_;
  // Takes display_ and sink_, so it has to be declared after them.
  TextScreen screen_{display_, sink_, false};
  MemoryFileSystem files_;
  MemoryLauncher launcher_;
  std::vector<std::string> environment_{"HOME=/home/x", "COMSPEC=/usr/bin/cmd", "TERM=vt100"};
};

TEST_F(CommandInterpreterTest, HandsOverSlashCAndTheLineAsOneTextWithTheEnvironment) {
  Run("COPY A1.TXT A.TXT");
  // The odd blanks and quotes show that the line is passed on byte for byte behind "/C ".
  Run("COPY  \"odd\"  ; names ");
  ASSERT_EQ(launcher_.Starts().size(), 2u);
  EXPECT_EQ(launcher_.Starts()[0].host_path, "/usr/bin/cmd");
  EXPECT_EQ(launcher_.Starts()[0].environment, environment_);
  EXPECT_EQ(launcher_.ArgumentTexts(),
            (std::vector<std::string>{"/C COPY A1.TXT A.TXT", "/C COPY  \"odd\"  ; names "}));
}

TEST_F(CommandInterpreterTest, RunsLinesUpTo124BytesAndRefusesLongerOnesBeforeStarting) {
  std::string longest(kMaxCommandLength, 'x');
  Run(longest);
  EXPECT_EQ(launcher_.ArgumentTexts(), std::vector<std::string>{"/C " + longest});

  // Yielding the screen flushes the sink. The same count after the 125-byte line shows that its
  // length was checked before the handover.
  int flushes = sink_.flushes();
  EXPECT_EQ(KindOf([&] { Run(longest + "x"); }), ErrorKind::kIllegalFunctionCall);
  EXPECT_EQ(launcher_.Starts().size(), 1u);
  EXPECT_EQ(sink_.flushes(), flushes) << "the screen was handed over";
}

TEST_F(CommandInterpreterTest, NeverStartsAnInterpreterWithNothingToDo) {
  EXPECT_EQ(KindOf([&] { Run(""); }), ErrorKind::kIllegalFunctionCall);
  EXPECT_TRUE(launcher_.Starts().empty());
}

TEST_F(CommandInterpreterTest, MapsStartFailuresToTheirErrors) {
  launcher_.SetResult(LaunchResult::kNoMemory);
  EXPECT_EQ(KindOf([&] { Run("COPY A B"); }), ErrorKind::kOutOfMemory);
  launcher_.SetResult(LaunchResult::kCannotStart);
  EXPECT_EQ(KindOf([&] { Run("COPY A B"); }), ErrorKind::kIllegalFunctionCall);
  // Failed starts are recorded too, so both errors came from the launcher's result and not from an
  // earlier check.
  EXPECT_EQ(launcher_.Starts().size(), 2u);
}

TEST_F(CommandInterpreterTest, AnyEndOfAStartedInterpreterIsSuccess) {
  // The child only prints a complaint. Once an interpreter has started, nothing it writes turns
  // the run into an error.
  launcher_.SetChild([&](std::size_t) { display_.ChildWrites("Bad command or file name"); });
  EXPECT_NO_THROW(Run("FROB"));
}

TEST_F(CommandInterpreterTest, LooksUpADosPathThroughTheFileSystem) {
  files_.AddFile("C:\\TOOLS\\CMD.EXE", "program");
  Use({"COMSPEC=C:\\TOOLS\\CMD.EXE"});
  Run("COPY A B");
  ASSERT_EQ(launcher_.Starts().size(), 1u);
  EXPECT_EQ(launcher_.Starts()[0].host_path, *files_.HostPath("C:\\TOOLS\\CMD.EXE"));
}

TEST_F(CommandInterpreterTest, ADosPathThatNamesNothingStartsNothing) {
  Use({"COMSPEC=C:\\TOOLS\\NONE.EXE"});
  EXPECT_EQ(KindOf([&] { Run("COPY A B"); }), ErrorKind::kIllegalFunctionCall);
  // Here the name itself breaks the DOS rules, whereas the one before is well formed but names no
  // file. HostInterpreterPath turns both into the same error.
  Use({"COMSPEC=C:\\BAD|NAME"});
  EXPECT_EQ(KindOf([&] { Run("COPY A B"); }), ErrorKind::kIllegalFunctionCall);
  // An empty environment falls back to \COMMAND.COM, which does not exist in files_ here.
  Use({});
  EXPECT_EQ(KindOf([&] { Run("COPY A B"); }), ErrorKind::kIllegalFunctionCall);
  EXPECT_TRUE(launcher_.Starts().empty());
}

TEST_F(CommandInterpreterTest, WithoutComspecStartsCommandComAtTheRootOfTheCurrentDrive) {
  // The rest of the test needs the root of the current drive to resolve to C:. Until the naming
  // rules do that, it is skipped and not failed.
  if (NormaliseFileName("\\COMMAND.COM", files_).path != "C:\\COMMAND.COM")
    GTEST_SKIP() << "pending: the DOS file name rules";
  files_.AddFile("C:\\COMMAND.COM", "program");
  Use({"PATH=/bin"});
  Run("COPY A B");
  ASSERT_EQ(launcher_.Starts().size(), 1u);
  EXPECT_EQ(launcher_.Starts()[0].host_path, *files_.HostPath("C:\\COMMAND.COM"));
}

}  // namespace
}  // namespace taviko
