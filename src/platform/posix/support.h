#pragma once

// What the POSIX platform services share: a file descriptor that closes
// itself, the test for an access refusal, and the one registry of what a
// fatal signal must put back before the process ends. For the POSIX
// folders only.

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <initializer_list>

namespace taviko {

// Owns one file descriptor (or none: -1) and closes it when destroyed,
// reset or assigned over. Moves hand the descriptor on; copies are refused.
// A close refused by the system is not reported except through Close().
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  // The descriptor, still owned; -1 when there is none.
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes the one held (if any) and takes `fd`.
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  // Gives the descriptor up without closing it.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now; false when the system refused (the descriptor is gone all
  // the same) or there was none.
  bool Close() { return close(Release()) == 0; }

 private:
  int fd_;
};

// Whether `error` (an errno value) is the system refusing access: no
// permission, an operation not permitted, a read-only file system.
inline bool IsAccessDenial(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// Holds off `signals` (blocked with sigprocmask) for its lifetime, so that
// what it guards and the noting of it for a handler happen as one step (a
// signal is delivered as a system call returns, which would otherwise fall
// between the two); the mask is put back as it was. Cannot fail.
class HeldSignals {
 public:
  template <std::size_t N>
  explicit HeldSignals(const int (&signals)[N]) : HeldSignals(signals, N) {}
  HeldSignals(const int* signals, std::size_t count);
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

// While one exists, the signals it names first run its step, then end the
// process as they would have. The steps of every live SignalRestore for the
// signal run in one handler, the newest first; then the signal gets back
// the handling it had before any was made (the default, when that was to
// ignore it) and is raised again. A signal ignored before stays ignored
// unless some live SignalRestore takes it over (`take_ignored`). The step
// runs inside a signal handler: async-signal-safe calls only, and nothing
// it reads may be half-written (volatile sig_atomic_t flags). At most
// kMaxSignalRestores exist at a time; registering more aborts the process.
class SignalRestore {
 public:
  static constexpr int kMaxSignalRestores = 8;
  SignalRestore(void (*step)(), std::initializer_list<int> signals, bool take_ignored);
  ~SignalRestore();
  SignalRestore(const SignalRestore&) = delete;
  SignalRestore& operator=(const SignalRestore&) = delete;

 private:
  int slot_;
};

}  // namespace taviko
