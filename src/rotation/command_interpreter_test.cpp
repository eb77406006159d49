/*
 * Follows a command line from the environment to a started program. The free functions come first,
 * mostly through tables: which string names the interpreter, which host path that becomes, and
 * what environment the child gets. The fixture then drives whole runs against an in-memory screen,
 * file system and launcher, and reads back either the recorded start or the kind of error raised.
 * Environment, host and ownership are plain inputs here, so DOS, POSIX and Windows behaviour is
 * tested on one machine.
 */
#include "rotation/command_interpreter.h"

#include <gtest/gtest.h>

#include "base/run_error.h"
#include "platform/file_names.h"
#include "testing/kind_of.h"
#include "testing/memory_byte_sink.h"
#include "testing/memory_display.h"
#include "testing/memory_file_system.h"
#include "testing/memory_launcher.h"

namespace taviko {
namespace {

// Leaves the ownership callback unset, so a test that passes kWhenTrusted has to install one
// before it chooses. The default, kAlways, takes an existing \COMMAND.COM without asking who owns
// it.
InterpreterHost Host(bool native_drive_paths, bool copy_asks, std::string fallback,
                     ImplicitCommandCom implicit = ImplicitCommandCom::kAlways) {
  InterpreterHost host;
  host.native_drive_paths = native_drive_paths;
  host.copy_asks_before_overwriting = copy_asks;
  host.fallback_path = std::move(fallback);
  host.implicit_command_com = implicit;
  return host;
}

TEST(InterpreterPathTest, TakesTheFirstStringBeginningExactlyWithComspec) {
  struct Case {
    std::vector<std::string> environment;
    std::string path;
  };
  // The comparison is exact, so lower case, a leading blank or an extra letter before the equals
  // sign disqualifies a string. An empty value ends the search: "COMSPEC=" followed by
  // "COMSPEC=/later" gives the default, not /later. What follows the first equals sign is kept
  // whole, blanks and further equals signs included.
  const Case cases[] = {
      {{}, "\\COMMAND.COM"},
      {{"PATH=/bin", "COMSPEC=/opt/cmd"}, "/opt/cmd"},
      {{"COMSPEC=/first", "COMSPEC=/second"}, "/first"},
      {{"comspec=/lower", "Comspec=/mixed"}, "\\COMMAND.COM"},
      {{"COMSPECX=/x", "COMSPEC", " COMSPEC=/blank"}, "\\COMMAND.COM"},
      {{"COMSPEC=", "COMSPEC=/later"}, "\\COMMAND.COM"},
      {{"COMSPEC=C:\\DOS\\COMMAND.COM =x"}, "C:\\DOS\\COMMAND.COM =x"},
  };
  for (const Case& c : cases) EXPECT_EQ(InterpreterPath(c.environment), c.path);
}

TEST(ChooseInterpreterTest, FindsAnInterpreterForEveryEnvironmentAndHost) {
  const InterpreterHost posix = Host(false, false, "/opt/taviko/bin/taviko-command");
  const InterpreterHost windows =
      Host(true, true, "C:\\Windows\\System32\\cmd.exe", ImplicitCommandCom::kNever);
  // With an empty fallback path the choice still reports kHostDefault, but its host_path is
  // nullopt. That is the sign that there is nothing to start.
  const InterpreterHost nothing_beside = Host(false, false, "");
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    InterpreterHost host;
    bool command_com_exists;
    // Names the rule that decided, even where it led to no program. D:\NONE.EXE stays kComspec
    // with no path although \COMMAND.COM exists in that case: a COMSPEC that fails does not fall
    // through to the next rule.
    InterpreterSource source;
    std::optional<std::string> host_path;
  };
  using S = InterpreterSource;
  // The same C:\Program Files\x.exe is tried on two hosts. With native drive paths it is used as
  // it stands; without them it goes through the lookup, which refuses the blank. Drive, colon and
  // backslash together make a path native, so C:CMD.EXE is looked up even on Windows. Byte 82 hex
  // is an accented e in code page 437, hence C3 A9 in the UTF-8 result.
  const Case cases[] = {
      {"host path", {"COMSPEC=/usr/bin/cmd"}, posix, false, S::kComspec, "/usr/bin/cmd"},
      {"DOS path", {"COMSPEC=D:\\CMD.EXE"}, posix, false, S::kComspec, "host:D:\\CMD.EXE"},
      {"missing DOS path", {"COMSPEC=D:\\NONE.EXE"}, posix, true, S::kComspec, std::nullopt},
      {"a native path is a DOS path on POSIX",
       {"COMSPEC=C:\\Program Files\\x.exe"},
       posix,
       false,
       S::kComspec,
       std::nullopt},
      {"native path on Windows",
       {"COMSPEC=C:\\Program Files\\x.exe"},
       windows,
       false,
       S::kComspec,
       "C:\\Program Files\\x.exe"},
      {"native path, code page 437 becomes UTF-8",
       {"COMSPEC=d:\\Caf\x82\\x.exe"},
       windows,
       false,
       S::kComspec,
       "d:\\Caf\xC3\xA9\\x.exe"},
      {"drive and colon without backslash is a DOS path",
       {"COMSPEC=C:CMD.EXE"},
       windows,
       false,
       S::kComspec,
       "host:C:CMD.EXE"},
      {"no COMSPEC, COMMAND.COM there",
       {"PATH=/bin"},
       posix,
       true,
       S::kCommandCom,
       "host:\\COMMAND.COM"},
      {"no COMSPEC, no COMMAND.COM: beside the program",
       {},
       posix,
       false,
       S::kHostDefault,
       "/opt/taviko/bin/taviko-command"},
      {"no COMSPEC, no COMMAND.COM: cmd.exe",
       {"comspec=x"},
       windows,
       false,
       S::kHostDefault,
       "C:\\Windows\\System32\\cmd.exe"},
      {"no COMSPEC on Windows: cmd.exe, never an implicit COMMAND.COM",
       {},
       windows,
       true,
       S::kHostDefault,
       "C:\\Windows\\System32\\cmd.exe"},
      {"no COMSPEC and the host knows none",
       {},
       nothing_beside,
       false,
       S::kHostDefault,
       std::nullopt},
      {"an empty COMSPEC counts as none",
       {"COMSPEC="},
       posix,
       false,
       S::kHostDefault,
       "/opt/taviko/bin/taviko-command"},
      {"an empty COMSPEC counts as none: COMMAND.COM",
       {"COMSPEC=", "COMSPEC=/later"},
       posix,
       true,
       S::kCommandCom,
       "host:\\COMMAND.COM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stands in for the DOS view of the disk. The "host:" prefix marks a path that went through
    // the lookup, so the table can tell it from one taken as it stands. A blank or "NONE" in the
    // name makes it fail.
    auto lookup = [&](const std::string& name) -> std::optional<std::string> {
      if (name == "\\COMMAND.COM" && !c.command_com_exists) return std::nullopt;
      if (name.find("NONE") != std::string::npos || name.empty() ||
          name.find(' ') != std::string::npos)
        return std::nullopt;
      return "host:" + name;
    };
    InterpreterChoice choice = ChooseInterpreter(c.environment, c.host, lookup);
    EXPECT_EQ(choice.source, c.source);
    EXPECT_EQ(choice.host_path, c.host_path);
  }
}

// The ownership check applies to the implicit \COMMAND.COM alone. The owner must be root or the
// run's own user, and neither group nor others may have write access. Failing this raises no
// error: the choice moves on to the host's fallback and puts the reason in passed_over, which
// stays empty when the file is taken.
TEST(ChooseInterpreterTest, OnPosixTakesOnlyACommandComThatNoOtherAccountCouldHaveWritten) {
  struct Case {
    const char* what;
    std::optional<FileOwnership> ownership;
    bool taken;
    const char* passed_over;
  };
  // The owner's name is the same in each case, but it is quoted only where the owner is the reason
  // for passing the file over.
  auto owned = [](bool root, bool runner, bool group, bool others) {
    return FileOwnership{root, runner, group, others, "user 1001"};
  };
  // The command in brackets follows from what failed: chown for the owner, chmod for the write
  // bits, and both joined by && when both failed, as in the last case.
  const Case cases[] = {
      {"root's, 0755", owned(true, false, false, false), true, ""},
      {"the run's own user's, 0755", owned(false, true, false, false), true, ""},
      {"another account's", owned(false, false, false, false), false,
       "\\COMMAND.COM (/drive/command.com) is passed over: it is owned by user 1001, not by root "
       "or the run's own user (chown root /drive/command.com)"},
      {"root's, group-writable", owned(true, false, true, false), false,
       "\\COMMAND.COM (/drive/command.com) is passed over: it is writable by its group "
       "(chmod go-w /drive/command.com)"},
      {"the run's own, writable by all", owned(false, true, true, true), false,
       "\\COMMAND.COM (/drive/command.com) is passed over: it is writable by group and others "
       "(chmod go-w /drive/command.com)"},
      {"another's, writable by others", owned(false, false, false, true), false,
       "\\COMMAND.COM (/drive/command.com) is passed over: it is owned by user 1001, not by root "
       "or the run's own user, and writable by others (chown root /drive/command.com && chmod "
       "go-w /drive/command.com)"},
  };
  // Resolves whatever it is asked to one existing host file, which leaves ownership as the only
  // thing that can change the outcome.
  auto lookup = [](const std::string&) { return std::optional<std::string>("/drive/command.com"); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InterpreterHost host =
        Host(false, false, "/bin/taviko-command", ImplicitCommandCom::kWhenTrusted);
    // Records each path whose ownership is asked for. It lives outside the inner loop so that it
    // gathers the questions of both environments.
    std::vector<std::string> looked_at;
    host.ownership = [&](const std::string& path) {
      looked_at.push_back(path);
      return c.ownership;
    };
    // A missing COMSPEC and an empty one must take the same route, so each ownership case is run
    // with both.
    for (const std::vector<std::string>& environment :
         {std::vector<std::string>{}, std::vector<std::string>{"COMSPEC="}}) {
      InterpreterChoice choice = ChooseInterpreter(environment, host, lookup);
      EXPECT_EQ(choice.source,
                c.taken ? InterpreterSource::kCommandCom : InterpreterSource::kHostDefault);
      EXPECT_EQ(choice.host_path, c.taken ? "/drive/command.com" : "/bin/taviko-command");
      EXPECT_EQ(choice.passed_over, c.passed_over);
    }
    // Two entries mean one question per environment. They hold the host path that the lookup
    // returned, not the DOS name \COMMAND.COM.
    EXPECT_EQ(looked_at, (std::vector<std::string>{"/drive/command.com", "/drive/command.com"}));
  }
  // DOS takes it whoever wrote it (there are no owners), and a COMSPEC is
  // taken as it stands.
  InterpreterHost dos = Host(false, false, "");
  // The worst ownership the table knows: a foreign owner, with group and others able to write.
  // Under kAlways it must make no difference.
  dos.ownership = [](const std::string&) {
    return std::optional<FileOwnership>(FileOwnership{false, false, true, true, "user 1001"});
  };
  EXPECT_EQ(ChooseInterpreter({}, dos, lookup).source, InterpreterSource::kCommandCom);
  InterpreterHost posix =
      Host(false, false, "/bin/taviko-command", ImplicitCommandCom::kWhenTrusted);
  posix.ownership = dos.ownership;
  // The same file with the same ownership as above, but named by COMSPEC. An explicit choice skips
  // the check that would have passed it over under kWhenTrusted.
  EXPECT_EQ(ChooseInterpreter({"COMSPEC=\\COMMAND.COM"}, posix, lookup).host_path,
            "/drive/command.com");
}

TEST(ChildEnvironmentTest, SetsCopyCmdWhereTheHostsCopyWouldAsk) {
  const InterpreterHost asks = Host(true, true, "");
  // A default-constructed host does not ask before overwriting, so the environment has to come
  // back unchanged.
  const InterpreterHost never_asks{};
  const std::vector<std::string> plain{"PATH=x", "COMSPEC=y"};
  EXPECT_EQ(ChildEnvironment(plain, never_asks), plain);
  EXPECT_EQ(ChildEnvironment(plain, asks),
            (std::vector<std::string>{"PATH=x", "COMSPEC=y", "COPYCMD=/Y"}));
  // The user's own setting, asking or not, gives way: nobody can answer.
  for (const char* own : {"COPYCMD=/-Y", "copycmd=", "CopyCmd=/Y"}) {
    // The user's setting sits in the middle to show that it is removed where it stands and the new
    // one is appended at the end: PATH, COPYCMD, TEMP becomes PATH, TEMP, COPYCMD=/Y. The name is
    // matched without regard to case, unlike COMSPEC.
    std::vector<std::string> set{"PATH=x", own, "TEMP=t"};
    EXPECT_EQ(ChildEnvironment(set, asks),
              (std::vector<std::string>{"PATH=x", "TEMP=t", "COPYCMD=/Y"}))
        << own;
    EXPECT_EQ(ChildEnvironment(set, never_asks), set) << own;
  }
  // Names that merely contain COPYCMD are not the setting. COPYCMD=/Y still has to be added after
  // them.
  std::vector<std::string> lookalike{"COPYCMDX=1", "XCOPYCMD=1"};
  EXPECT_EQ(ChildEnvironment(lookalike, asks).back(), "COPYCMD=/Y");
}

// Joins an interpreter to in-memory doubles. Tests set the launcher's result, exit status or child
// action first, then run a line and inspect what the launcher recorded.
class CommandInterpreterTest : public ::testing::Test {
 protected:
  void Use(std::vector<std::string> environment) { environment_ = std::move(environment); }
  void Run(const std::string& line) {
    // A new interpreter for each line, with the default host. Tests that need another host, the
    // exit status or the failure reason build their own.
    CommandInterpreter interpreter(launcher_, files_, environment_, screen_);
    interpreter.Run(line);
  }

  MemoryDisplay display_;
  MemoryByteSink sink_;
  // Must stay below display_ and sink_, because members are constructed in declaration order and
  // the screen is given both.
  TextScreen screen_{display_, sink_, false};
  MemoryFileSystem files_;
  MemoryLauncher launcher_;
  std::vector<std::string> environment_{"HOME=/home/x", "COMSPEC=/usr/bin/cmd", "TERM=vt100"};
};

TEST_F(CommandInterpreterTest, HandsOverSlashCAndTheLineAsOneTextWithTheEnvironment) {
  Run("COPY A1.TXT A.TXT");
  // Double blanks, quotes, a semicolon and a trailing blank must arrive untouched: the line is one
  // text, not a list of words to be split and joined again.
  Run("COPY  \"odd\"  ; names ");
  ASSERT_EQ(launcher_.Starts().size(), 2u);
  EXPECT_EQ(launcher_.Starts()[0].host_path, "/usr/bin/cmd");
  EXPECT_EQ(launcher_.Starts()[0].environment, environment_);
  EXPECT_EQ(launcher_.ArgumentTexts(),
            (std::vector<std::string>{"/C COPY A1.TXT A.TXT", "/C COPY  \"odd\"  ; names "}));
}

TEST_F(CommandInterpreterTest, RunsLinesUpTo124BytesAndRefusesLongerOnesBeforeStarting) {
  // The limit counts the line without its "/C " prefix, so the longest argument text is 3 + 124 =
  // 127 bytes.
  std::string longest(kMaxCommandLength, 'x');
  Run(longest);
  EXPECT_EQ(launcher_.ArgumentTexts(), std::vector<std::string>{"/C " + longest});

  // Handing the screen over flushes the sink, so an unchanged count shows that the refusal came
  // before the handover.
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
  // The launcher records an attempt even when it reports failure, so both runs got as far as the
  // start.
  EXPECT_EQ(launcher_.Starts().size(), 2u);
}

TEST_F(CommandInterpreterTest, AnyEndOfAStartedInterpreterIsSuccessAndItsStatusIsReturned) {
  // The child complains on the display and ends with status 1, yet Run returns that status instead
  // of raising. Judging it is left to the caller.
  launcher_.SetChild([&](std::size_t) { display_.ChildWrites("Bad command or file name"); });
  launcher_.SetExitStatus(1);
  CommandInterpreter interpreter(launcher_, files_, environment_, screen_);
  EXPECT_EQ(interpreter.Run("FROB"), 1);
  launcher_.SetExitStatus(0);
  EXPECT_EQ(interpreter.Run("FROB"), 0);
}

TEST_F(CommandInterpreterTest, SaysInPlainWordsWhyARunFailed) {
  CommandInterpreter interpreter(launcher_, files_, environment_, screen_);
  struct Case {
    std::vector<std::string> environment;
    std::string line;
    LaunchResult result;
    std::string reason;
  };
  // The table is built before the loop overwrites environment_, so its copies keep the fixture's
  // original COMSPEC. The first four cases carry kRan because they are refused before the
  // launcher's result could matter.
  const Case cases[] = {
      {environment_, std::string(125, 'x'), LaunchResult::kRan,
       "the command line is 125 bytes long, more than the 124 an interpreter is given"},
      {environment_, "", LaunchResult::kRan, "there is no copy command line"},
      {{"COMSPEC=C:\\NONE.EXE"},
       "COPY A B",
       LaunchResult::kRan,
       "the interpreter C:\\NONE.EXE does not exist"},
      {{},
       "COPY A B",
       LaunchResult::kRan,
       "there is no COMSPEC, no \\COMMAND.COM and no interpreter of the host's own"},
      {environment_, "COPY A B", LaunchResult::kCannotStart,
       "the interpreter /usr/bin/cmd cannot be started"},
      {environment_, "COPY A B", LaunchResult::kNoMemory,
       "the interpreter /usr/bin/cmd cannot be started for lack of memory"},
  };
  for (const Case& c : cases) {
    // The interpreter was built before this assignment and still has to see the new strings, so it
    // must refer to the caller's vector and not to a copy.
    environment_ = c.environment;
    launcher_.SetResult(c.result);
    EXPECT_THROW(interpreter.Run(c.line), RunError) << c.reason;
    EXPECT_EQ(interpreter.FailureReason(), c.reason);
  }
}

TEST_F(CommandInterpreterTest, TheChildGetsCopyCmdOnAHostWhoseCopyAsks) {
  CommandInterpreter interpreter(launcher_, files_, environment_, screen_, Host(true, true, ""));
  interpreter.Run("COPY A B");
  ASSERT_EQ(launcher_.Starts().size(), 1u);
  // The setting goes into the child's copy of the environment only, after the three strings of the
  // fixture.
  EXPECT_EQ(launcher_.Starts()[0].environment.back(), "COPYCMD=/Y");
  EXPECT_EQ(environment_.size(), 3u) << "the program's own environment stays";
}

TEST_F(CommandInterpreterTest, LooksUpADosPathThroughTheFileSystem) {
  files_.AddFile("C:\\TOOLS\\CMD.EXE", "program");
  Use({"COMSPEC=C:\\TOOLS\\CMD.EXE"});
  Run("COPY A B");
  ASSERT_EQ(launcher_.Starts().size(), 1u);
  // The expected path comes from the file system itself, so the test does not depend on how the
  // in-memory files map DOS names to host paths.
  EXPECT_EQ(launcher_.Starts()[0].host_path, *files_.HostPath("C:\\TOOLS\\CMD.EXE"));
}

TEST_F(CommandInterpreterTest, ADosPathThatNamesNothingStartsNothing) {
  Use({"COMSPEC=C:\\TOOLS\\NONE.EXE"});
  EXPECT_EQ(KindOf([&] { Run("COPY A B"); }), ErrorKind::kIllegalFunctionCall);
  // The bar is not allowed in a DOS file name, so this name fails on its form and not for want of
  // a file. The caller sees the same kind of error either way.
  Use({"COMSPEC=C:\\BAD|NAME"});
  EXPECT_EQ(KindOf([&] { Run("COPY A B"); }), ErrorKind::kIllegalFunctionCall);
  // With no COMSPEC the search reaches \COMMAND.COM, which was not added here, and the default
  // host has no fallback.
  Use({});
  EXPECT_EQ(KindOf([&] { Run("COPY A B"); }), ErrorKind::kIllegalFunctionCall);
  EXPECT_TRUE(launcher_.Starts().empty());
}

TEST_F(CommandInterpreterTest, WithoutComspecStartsCommandComAtTheRootOfTheCurrentDrive) {
  // The name has a root but no drive, so the current drive decides. Checking first that it is C:
  // keeps a failure in the naming rules apart from one in the interpreter.
  ASSERT_EQ(NormaliseFileName("\\COMMAND.COM", files_).path, "C:\\COMMAND.COM");
  files_.AddFile("C:\\COMMAND.COM", "program");
  Use({"PATH=/bin"});
  Run("COPY A B");
  ASSERT_EQ(launcher_.Starts().size(), 1u);
  EXPECT_EQ(launcher_.Starts()[0].host_path, *files_.HostPath("C:\\COMMAND.COM"));
}

}  // namespace
}  // namespace taviko
