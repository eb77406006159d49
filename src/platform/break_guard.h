#pragma once

namespace taviko {

// While one exists, Ctrl+C and Ctrl+Break (SIGINT, SIGQUIT) do nothing; the
// previous handling is put back when it is destroyed. Child processes get
// the default handling from the launcher.
class BreakGuard {
 public:
  BreakGuard();
  ~BreakGuard();
  BreakGuard(const BreakGuard&) = delete;
  BreakGuard& operator=(const BreakGuard&) = delete;

 private:
  struct Saved;
  Saved* saved_;
};

}  // namespace taviko
