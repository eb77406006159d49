#include "platform/posix/support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace taviko {
namespace {

// The steps write their letter to this pipe, so the parent sees their order.
int g_trace_fd = -1;
void StepA() { (void)!write(g_trace_fd, "A", 1); }
void StepB() { (void)!write(g_trace_fd, "B", 1); }

struct Ending {
  std::string trace;
  int signal = 0;  // the signal that ended the child, 0 when it exited
  int status = -1;
};

// Runs `body` in a child whose `ignored` signal (if any) starts ignored;
// the child exits 0 when `body` returns.
template <typename Body>
Ending InChild(int ignored, Body body) {
  int pipe_fds[2];
  EXPECT_EQ(pipe(pipe_fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    g_trace_fd = pipe_fds[1];
    if (ignored != 0) signal(ignored, SIG_IGN);
    body();
    _exit(0);
  }
  close(pipe_fds[1]);
  Ending ending;
  char buffer[16];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) ending.trace.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  if (WIFEXITED(status)) ending.status = WEXITSTATUS(status);
  return ending;
}

TEST(SignalRestoreTest, StepsRunNewestFirstThenTheSignalEndsTheProcess) {
  Ending ending = InChild(0, [] {
    SignalRestore a(StepA, {SIGTERM, SIGHUP}, false);
    SignalRestore b(StepB, {SIGTERM}, false);
    raise(SIGTERM);
  });
  EXPECT_EQ(ending.trace, "BA");
  EXPECT_EQ(ending.signal, SIGTERM);

  // A step runs only for the signals it names.
  ending = InChild(0, [] {
    SignalRestore a(StepA, {SIGTERM, SIGHUP}, false);
    SignalRestore b(StepB, {SIGTERM}, false);
    raise(SIGHUP);
  });
  EXPECT_EQ(ending.trace, "A");
  EXPECT_EQ(ending.signal, SIGHUP);
}

TEST(SignalRestoreTest, AGoneRestoreRunsNoMoreAndTheHandlingBeforeComesBack) {
  Ending ending = InChild(0, [] {
    SignalRestore a(StepA, {SIGTERM}, false);
    { SignalRestore b(StepB, {SIGTERM}, false); }
    raise(SIGTERM);
  });
  EXPECT_EQ(ending.trace, "A");
  EXPECT_EQ(ending.signal, SIGTERM);

  ending = InChild(SIGHUP, [] {
    { SignalRestore a(StepA, {SIGHUP}, true); }
    raise(SIGHUP);  // ignored again
  });
  EXPECT_EQ(ending.trace, "");
  EXPECT_EQ(ending.status, 0);
}

TEST(SignalRestoreTest, AnIgnoredSignalStaysIgnoredUnlessARestoreTakesItOver) {
  Ending ending = InChild(SIGHUP, [] {
    SignalRestore a(StepA, {SIGHUP}, false);
    raise(SIGHUP);
  });
  EXPECT_EQ(ending.trace, "");
  EXPECT_EQ(ending.status, 0);

  // Taken over, it runs every step that names it and then ends the process.
  ending = InChild(SIGHUP, [] {
    SignalRestore a(StepA, {SIGHUP}, false);
    SignalRestore b(StepB, {SIGHUP}, true);
    raise(SIGHUP);
  });
  EXPECT_EQ(ending.trace, "BA");
  EXPECT_EQ(ending.signal, SIGHUP);
}

TEST(UniqueFdTest, ClosesWhatItOwnsAndHandsItOnWhenMoved) {
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    UniqueFd first(fd);
    UniqueFd second(std::move(first));
    EXPECT_FALSE(first.valid());  // cppcheck-suppress accessMoved
    EXPECT_EQ(second.get(), fd);
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
  }
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);

  UniqueFd released(open("/dev/null", O_RDONLY | O_CLOEXEC));
  int kept = released.Release();
  EXPECT_FALSE(released.valid());
  EXPECT_NE(fcntl(kept, F_GETFD), -1);
  UniqueFd closing(kept);
  EXPECT_TRUE(closing.Close());
  EXPECT_FALSE(closing.Close());  // nothing left to close
}

}  // namespace
}  // namespace taviko
