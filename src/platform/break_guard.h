#pragma once

namespace taviko {

// While one exists, Ctrl+C and Ctrl+Break (SIGINT, SIGQUIT) and the suspend
// key (SIGTSTP) do nothing; the previous handling is put back when it is
// destroyed. Child processes started by the launcher ignore them too.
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
