/*
 * Starts real shell scripts through the launcher and checks both what reached the child and what
 * came back from it. Scripts are written into a temporary directory made for the test, the child
 * leaves its findings in files there, and the test reads them once Run has returned, which is
 * after the child has ended. Two tests first change this process's own signal handling, one of
 * them its standard input too, and put them back afterwards, since later tests may run in the same
 * process.
 */
#include "platform/process_launcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace taviko {
namespace {

namespace fs = std::filesystem;

class HostLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to the literal, because mkdtemp writes the chosen name over the
    // X's.
    char pattern[] = "/tmp/taviko-launch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& content, fs::perms perms) {
    std::string path = (dir_ / name).string();
    // The unnamed stream is closed at the end of this statement; Linux refuses to execute a file
    // that is still open for writing.
    std::ofstream(path, std::ios::binary) << content;
    fs::permissions(path, perms);
    return path;
  }
  std::string Script(const std::string& name, const std::string& body) {
    return Write(name, "#!/bin/sh\n" + body, fs::perms::owner_all);
  }
  // A file that the child never made reads as an empty string, so a comparison with expected text
  // fails instead of the read.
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
  // The shell's printf uses its format again for each value, so the four values come out as four
  // fields, each ended by a bar. HOME shows as "unset" only if the child has no such variable at
  // all.
  std::string script =
      Script("record.sh", "printf '%s|' \"$#\" \"$1\" \"$TAVIKO_PROBE\" \"${HOME-unset}\" > " +
                              Out("args") + "\n");
  // Double blanks, a wildcard, quotes, a variable, backquotes and a trailing blank: a shell
  // parsing this text on the way would change it or split it.
  std::string text = "/C COPY  a*b.txt \"x y\" ;$HOME `id` ";
  EXPECT_EQ(launcher_->Run(script, text, {"TAVIKO_PROBE=yes it is", "PATH=/usr/bin:/bin"}),
            LaunchResult::kRan);
  EXPECT_EQ(Read("args"), "1|" + text + "|yes it is|unset|");
}

TEST_F(HostLauncherTest, AnyExitStatusOrSignalOfAStartedProgramCountsAsRanAndIsReported) {
  LaunchOutcome failed = launcher_->Run(Script("fail.sh", "exit 3\n"), "/C X", {});
  EXPECT_EQ(failed, LaunchResult::kRan);
  EXPECT_EQ(failed.exit_status, 3);
  // The script kills its own shell, so the wait status tells of a signal and not an exit: SIGKILL
  // is 9, reported as 137.
  LaunchOutcome killed = launcher_->Run(Script("kill.sh", "kill -KILL $$\n"), "/C X", {});
  EXPECT_EQ(killed, LaunchResult::kRan);
  EXPECT_EQ(killed.exit_status, 128 + SIGKILL);
  EXPECT_EQ(launcher_->Run(Script("ok.sh", "exit 0\n"), "/C X", {}).exit_status, 0);
}

TEST_F(HostLauncherTest, ProgramsThatCannotStartAreToldApart) {
  std::string missing = Out("missing");
  // Without an execute bit the exec is refused, even though the content is a valid script.
  std::string not_executable = Write("plain.sh", "#!/bin/sh\nexit 0\n", fs::perms::owner_read);
  std::string no_format = Write("garbage", "\x01\x02 not a program", fs::perms::owner_all);
  std::string bad_interpreter = Write("bad.sh", "#!/nonexistent/sh\n", fs::perms::owner_all);
  for (const std::string& path :
       {missing, not_executable, no_format, bad_interpreter, dir_.string(), std::string()})
    EXPECT_EQ(launcher_->Run(path, "/C X", {}), LaunchResult::kCannotStart) << path;
}

TEST_F(HostLauncherTest, ATextWithANulByteIsNotCutShort) {
  std::string script = Script("touch.sh", "touch " + Out("ran") + "\n");
  // The length is given because the constructor would otherwise stop at the NUL: 8 characters
  // before it, the NUL, then a blank and B make 11.
  EXPECT_EQ(launcher_->Run(script, std::string("/C DEL A\0 B", 11), {}),
            LaunchResult::kCannotStart);
  EXPECT_FALSE(fs::exists(Out("ran")));
}

// Whatever the caller's break handling, the child ignores Ctrl+C and the
// quit key, and reads the null device even when the program's own input is
// a pipe that someone could write into.
TEST_F(HostLauncherTest, TheChildIgnoresBreaksAndReadsTheNullDevice) {
  struct sigaction take_default {
  }, old_int{}, old_quit{};
  take_default.sa_handler = SIG_DFL;
  sigaction(SIGINT, &take_default, &old_int);
  sigaction(SIGQUIT, &take_default, &old_quit);
  // Nothing is written to the pipe and its write end stays open, so a child reading it would wait
  // in "read line"; on the null device that read meets the end at once and gives status 1.
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  int saved_input = dup(STDIN_FILENO);
  dup2(pipe_ends[0], STDIN_FILENO);
  std::string script =
      Script("mask.sh", "grep '^SigIgn:' /proc/$$/status | cut -f2 > " + Out("mask") +
                            "\nreadlink /proc/$$/fd/0 > " + Out("input") +
                            "\nread line; echo \"$?\" >> " + Out("input") + "\n");
  LaunchOutcome result = launcher_->Run(script, "/C X", {"PATH=/usr/bin:/bin"});
  // Input and signal handling are restored before the first assertion on the result, so a failure
  // there cannot leave them changed.
  dup2(saved_input, STDIN_FILENO);
  close(saved_input);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  ASSERT_EQ(result, LaunchResult::kRan);
  unsigned long long mask = std::strtoull(Read("mask").c_str(), nullptr, 16);
  // Signal n is bit n - 1 of the mask in /proc: SIGINT (2) and SIGQUIT (3) give 2 + 4 = 6.
  unsigned long long breaks = (1ull << (SIGINT - 1)) | (1ull << (SIGQUIT - 1));
  EXPECT_EQ(mask & breaks, breaks) << Read("mask");
  EXPECT_EQ(Read("input"), "/dev/null\n1\n");
  EXPECT_EQ(after.sa_handler, SIG_DFL);  // the caller's own handling is back
}

// Sets what the kernel does with `signal`, also for the C library's own
// signals that sigaction refuses; gives the handler that was there.
void* KernelDisposition(int signal, void* handler) {
  // The kernel's sigaction: the handler comes first (x86-64, AArch64).
  struct {
    void* handler;
    // cppcheck-suppress unusedStructMember
    unsigned long flags;
    // cppcheck-suppress unusedStructMember
    void* restorer;
    // cppcheck-suppress unusedStructMember
    unsigned long mask;
  } wanted{handler, 0, nullptr, 0}, old{};
  // The last argument is the size of the kernel's signal set in bytes; the call is refused if it
  // does not match.
  syscall(SYS_rt_sigaction, signal, &wanted, &old, sizeof(unsigned long));
  return old.handler;
}

TEST_F(HostLauncherTest, TheChildGetsEverySignalAtItsDefaultButTheBreaks) {
  struct sigaction ignore {
  }, catch_it{}, old_stop{}, old_pipe{}, old_user{};
  ignore.sa_handler = SIG_IGN;
  catch_it.sa_handler = [](int) {};
  sigaction(SIGTSTP, &ignore, &old_stop);
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigaction(SIGUSR1, &catch_it, &old_user);
  // With exec, cat takes the place of the shell, so /proc/self describes the very process that the
  // launcher started.
  std::string script =
      Script("signals.sh", "exec cat /proc/self/status > " + Out("signals") + "\n");
  // SIGINT and SIGQUIT (bits 1 and 2) alone are ignored; nothing is caught.
  auto expect_defaults = [&](const char* what) {
    // A failed ASSERT returns from this lambda only, so the handlers are still put back at the end
    // of the test.
    ASSERT_EQ(launcher_->Run(script, "/C X", {"PATH=/usr/bin:/bin"}), LaunchResult::kRan);
    std::string status = Read("signals");
    EXPECT_NE(status.find("SigIgn:\t0000000000000006\n"), std::string::npos) << what << status;
    EXPECT_NE(status.find("SigCgt:\t0000000000000000\n"), std::string::npos) << what << status;
  };
  expect_defaults("SIGTSTP and SIGPIPE ignored, SIGUSR1 caught");
#if defined(__x86_64__) || defined(__aarch64__)
  // The C library's own two, ignored as a parent may have left them.
  void* old_32 = KernelDisposition(32, reinterpret_cast<void*>(SIG_IGN));
  void* old_33 = KernelDisposition(33, reinterpret_cast<void*>(SIG_IGN));
  expect_defaults("signals 32 and 33 ignored too");
  KernelDisposition(32, old_32);
  KernelDisposition(33, old_33);
#endif
  sigaction(SIGTSTP, &old_stop, nullptr);
  sigaction(SIGPIPE, &old_pipe, nullptr);
  sigaction(SIGUSR1, &old_user, nullptr);
}

}  // namespace
}  // namespace taviko
