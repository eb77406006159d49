#include "platform/break_guard.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

namespace taviko {
namespace {

constexpr int kGuardedSignals[] = {SIGINT, SIGQUIT, SIGTSTP};

void (*HandlerOf(int signal))(int) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void OwnHandler(int) {}

// The guarded signals' handling as the test process found it (a background
// job of a script starts with SIGINT and SIGQUIT ignored) is put back after
// each case, whatever the case set.
class BreakGuardTest : public ::testing::TestWithParam<void (*)(int)> {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) sigaction(kGuardedSignals[i], nullptr, &found_[i]);
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) sigaction(kGuardedSignals[i], &found_[i], nullptr);
  }

 private:
  struct sigaction found_[3]{};
};

TEST_P(BreakGuardTest, BreakAndSuspendKeysDoNothingWhileItLivesAndComeBackAfter) {
  void (*const before)(int) = GetParam();
  SCOPED_TRACE(before == SIG_DFL   ? "SIG_DFL before"
               : before == SIG_IGN ? "SIG_IGN before"
                                   : "a handler of its own before");
  for (int signal : kGuardedSignals) SetHandler(signal, before);
  {
    BreakGuard guard;
    for (int signal : kGuardedSignals) {
      EXPECT_EQ(HandlerOf(signal), SIG_IGN);
      raise(signal);  // ignored: the test goes on
    }
  }
  for (int signal : kGuardedSignals) EXPECT_EQ(HandlerOf(signal), before);
}

// The default handling, a handler of the program's own, and signals already
// ignored (as under nohup) all come back as they were.
INSTANTIATE_TEST_SUITE_P(Before, BreakGuardTest, ::testing::Values(SIG_DFL, &OwnHandler, SIG_IGN),
                         [](const ::testing::TestParamInfo<void (*)(int)>& info) -> std::string {
                           if (info.param == SIG_DFL) return "Default";
                           if (info.param == SIG_IGN) return "Ignored";
                           return "OwnHandler";
                         });

}  // namespace
}  // namespace taviko
