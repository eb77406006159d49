#include "platform/break_guard.h"

#include <signal.h>

namespace taviko {

struct BreakGuard::Saved {
  struct sigaction interrupt;
  struct sigaction quit;
  struct sigaction suspend;
};

BreakGuard::BreakGuard() : saved_(new Saved{}) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &saved_->interrupt);
  sigaction(SIGQUIT, &ignore, &saved_->quit);
  // A run suspended from the keyboard would leave the terminal in the run's
  // modes; like a break, the suspend key does nothing. Children inherit this.
  sigaction(SIGTSTP, &ignore, &saved_->suspend);
}

BreakGuard::~BreakGuard() {
  sigaction(SIGINT, &saved_->interrupt, nullptr);
  sigaction(SIGQUIT, &saved_->quit, nullptr);
  sigaction(SIGTSTP, &saved_->suspend, nullptr);
  delete saved_;
}

}  // namespace taviko
