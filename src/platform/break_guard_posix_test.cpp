/*
 * Compares signal handlers before, during and after the life of a BreakGuard, whose inner scope
 * makes the destructor run ahead of the last loop.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/break_guard.h"

namespace taviko {
namespace {

// A null new action makes sigaction report the current one without changing it.
void (*HandlerOf(int signal))(int) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

TEST(BreakGuardTest, BreakAndSuspendKeysDoNothingWhileItLivesAndComeBackAfter) {
  const int signals[] = {SIGINT, SIGQUIT, SIGTSTP};
  for (int signal : signals) ASSERT_EQ(HandlerOf(signal), SIG_DFL);
  {
    BreakGuard guard;
    for (int signal : signals) {
      EXPECT_EQ(HandlerOf(signal), SIG_IGN);
      raise(signal);  // ignored: the test goes on
    }
  }
  for (int signal : signals) EXPECT_EQ(HandlerOf(signal), SIG_DFL);
}

}  // namespace
}  // namespace taviko
