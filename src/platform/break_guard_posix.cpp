/*
 * Ignores SIGINT and SIGQUIT while a BreakGuard lives: the constructor stores the actions it
 * replaces in Saved, and the destructor reinstalls them before freeing it.
 */
#include <signal.h>

#include "platform/break_guard.h"

namespace taviko {

struct BreakGuard::Saved {
  struct sigaction interrupt;
  struct sigaction quit;
};

BreakGuard::BreakGuard() : saved_(new Saved{}) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &saved_->interrupt);
  sigaction(SIGQUIT, &ignore, &saved_->quit);
}

BreakGuard::~BreakGuard() {
  sigaction(SIGINT, &saved_->interrupt, nullptr);
  sigaction(SIGQUIT, &saved_->quit, nullptr);
  delete saved_;
}

}  // namespace taviko
