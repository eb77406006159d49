#pragma once

// What the POSIX platform services share: a file descriptor that closes
// itself. For the POSIX folders only.

#include <unistd.h>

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

}  // namespace taviko
