/*
 * Runs the launcher on real shell scripts and unusable files in a temporary directory made and
 * removed around each test. Run reports only an outcome and a status, so some scripts redirect
 * what they saw into a file there, or merely create one, and the test looks for it once Run has
 * waited.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/process_launcher.h"

namespace taviko {
namespace {

namespace fs = std::filesystem;

class HostLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/taviko-launch-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& content, fs::perms perms) {
    std::string path = (dir_ / name).string();
    // The stream closes at the end of this statement, so the script is complete and not open for
    // writing when started.
    std::ofstream(path, std::ios::binary) << content;
    fs::permissions(path, perms);
    return path;
  }
  std::string Script(const std::string& name, const std::string& body) {
    return Write(name, "#!/bin/sh\n" + body, fs::perms::owner_all);
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  std::string Out(const std::string& name) { return (dir_ / name).string(); }

  fs::path dir_;
  std::unique_ptr<ProcessLauncher> launcher_ = OpenHostLauncher();
};

TEST_F(HostLauncherTest, PassesExactlyOneArgumentAndTheGivenEnvironment) {
  // printf repeats its format for each argument, giving four fields: the argument count, the text,
  // the probe and HOME, which reads "unset" unless the parent's environment leaked in.
  std::string script =
      Script("record.sh", "printf '%s|' \"$#\" \"$1\" \"$TAVIKO_PROBE\" \"${HOME-unset}\" > " +
                              Out("args") + "\n");
  std::string text = "/C COPY  a*b.txt \"x y\" ;$HOME `id` ";
  EXPECT_EQ(launcher_->Run(script, text, {"TAVIKO_PROBE=yes it is", "PATH=/usr/bin:/bin"}),
            LaunchResult::kRan);
  EXPECT_EQ(Read("args"), "1|" + text + "|yes it is|unset|");
}

TEST_F(HostLauncherTest, AnyExitStatusOrSignalOfAStartedProgramCountsAsRanAndIsReported) {
  LaunchOutcome failed = launcher_->Run(Script("fail.sh", "exit 3\n"), "/C X", {});
  EXPECT_EQ(failed, LaunchResult::kRan);
  EXPECT_EQ(failed.exit_status, 3);
  // The shell kills itself, so the wait reports a signal: 128 + 9 gives 137.
  LaunchOutcome killed = launcher_->Run(Script("kill.sh", "kill -KILL $$\n"), "/C X", {});
  EXPECT_EQ(killed, LaunchResult::kRan);
  EXPECT_EQ(killed.exit_status, 128 + SIGKILL);
  EXPECT_EQ(launcher_->Run(Script("ok.sh", "exit 0\n"), "/C X", {}).exit_status, 0);
}

TEST_F(HostLauncherTest, ProgramsThatCannotStartAreToldApart) {
  std::string missing = Out("missing");
  std::string not_executable = Write("plain.sh", "#!/bin/sh\nexit 0\n", fs::perms::owner_read);
  std::string no_format = Write("garbage", "\x01\x02 not a program", fs::perms::owner_all);
  std::string bad_interpreter = Write("bad.sh", "#!/nonexistent/sh\n", fs::perms::owner_all);
  for (const std::string& path :
       {missing, not_executable, no_format, bad_interpreter, dir_.string(), std::string()})
    EXPECT_EQ(launcher_->Run(path, "/C X", {}), LaunchResult::kCannotStart) << path;
}

TEST_F(HostLauncherTest, ATextWithANulByteIsNotCutShort) {
  std::string script = Script("touch.sh", "touch " + Out("ran") + "\n");
  // The length 11 keeps the NUL and the two bytes behind it; without it the string would end after
  // 8.
  EXPECT_EQ(launcher_->Run(script, std::string("/C DEL A\0 B", 11), {}),
            LaunchResult::kCannotStart);
  EXPECT_FALSE(fs::exists(Out("ran")));
}

TEST_F(HostLauncherTest, TheChildGetsTheDefaultBreakHandlingBack) {
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  std::string script =
      Script("mask.sh", "grep '^SigIgn:' /proc/$$/status | cut -f2 > " + Out("mask") + "\n");
  LaunchOutcome result = launcher_->Run(script, "/C X", {});
  // Put back before an assertion can leave the test, so later tests do not run with these signals
  // ignored.
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  ASSERT_EQ(result, LaunchResult::kRan);
  unsigned long long mask = std::strtoull(Read("mask").c_str(), nullptr, 16);
  // Bit n - 1 of the hexadecimal mask stands for signal n, so SIGINT (2) and SIGQUIT (3) together
  // test the value 6.
  EXPECT_EQ(mask & ((1ull << (SIGINT - 1)) | (1ull << (SIGQUIT - 1))), 0u) << Read("mask");
}

}  // namespace
}  // namespace taviko
