#include "platform/break_guard.h"

#include <windows.h>

namespace taviko {
namespace {

// Ctrl+C and Ctrl+Break are taken and dropped; closing the console, logging
// off and shutting down go on to the default handling. A handler routine,
// unlike ignoring Ctrl+C for the process, is not passed on to children:
// they get the user's handling.
BOOL WINAPI SwallowBreak(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

}  // namespace

struct BreakGuard::Saved {
  bool installed = false;
};

BreakGuard::BreakGuard() : saved_(new Saved{}) {
  saved_->installed = SetConsoleCtrlHandler(SwallowBreak, TRUE) != 0;
}

BreakGuard::~BreakGuard() {
  if (saved_->installed) SetConsoleCtrlHandler(SwallowBreak, FALSE);
  delete saved_;
}

}  // namespace taviko
