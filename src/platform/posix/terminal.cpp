#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace taviko {
namespace {

constexpr std::size_t kMaxRestoreSequence = 64;

// What the signal handler needs, kept where it can reach it safely.
struct SignalState {
  volatile sig_atomic_t guard_active = 0;
  int output_fd = -1;
  char sequence[kMaxRestoreSequence] = {};
  std::size_t sequence_length = 0;
  volatile sig_atomic_t raw_active = 0;
  int raw_fd = -1;
  struct termios raw_saved {};
  // The controlling terminal's modes when the guard was made: whatever
  // changed them since (a device read from the keyboard) is undone.
  volatile sig_atomic_t modes_active = 0;
  int modes_fd = -1;
  struct termios modes_saved {};
};

SignalState signal_state;

void RestoreTerminal() {
  if (signal_state.raw_active) tcsetattr(signal_state.raw_fd, TCSANOW, &signal_state.raw_saved);
  // Only from the foreground: a background job has changed nothing, and
  // would be stopped for trying.
  if (signal_state.modes_active && tcgetpgrp(signal_state.modes_fd) == getpgrp())
    tcsetattr(signal_state.modes_fd, TCSANOW, &signal_state.modes_saved);
  if (signal_state.guard_active) {
    std::size_t sent = 0;
    while (sent < signal_state.sequence_length) {
      ssize_t n = write(signal_state.output_fd, signal_state.sequence + sent,
                        signal_state.sequence_length - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
  }
}

long long MonotonicMilliseconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

RawInput::RawInput(int fd, int min_bytes, bool keep_signals) : fd_(fd) {
  struct termios saved {};
  if (tcgetattr(fd, &saved) != 0) return;
  struct termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  if (!keep_signals) raw.c_lflag &= static_cast<tcflag_t>(~ISIG);
  raw.c_cc[VMIN] = static_cast<cc_t>(min_bytes);
  raw.c_cc[VTIME] = 0;
  signal_state.raw_fd = fd;
  signal_state.raw_saved = saved;
  signal_state.raw_active = 1;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    signal_state.raw_active = 0;
    return;
  }
  active_ = true;
}

RawInput::~RawInput() {
  if (!active_) return;
  tcsetattr(fd_, TCSANOW, &signal_state.raw_saved);
  signal_state.raw_active = 0;
}

TerminalSignalGuard::TerminalSignalGuard(int fd, std::string_view restore_sequence) {
  std::size_t length = std::min(restore_sequence.size(), kMaxRestoreSequence);
  std::memcpy(signal_state.sequence, restore_sequence.data(), length);
  signal_state.sequence_length = length;
  signal_state.output_fd = fd;
  signal_state.guard_active = 1;
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0 && tcgetattr(tty, &signal_state.modes_saved) == 0) {
    signal_state.modes_fd = tty;
    signal_state.modes_active = 1;
  } else if (tty >= 0) {
    close(tty);
  }
  restore_.emplace(RestoreTerminal, std::initializer_list<int>{SIGTERM, SIGHUP},
                   /*take_ignored=*/true);
}

TerminalSignalGuard::~TerminalSignalGuard() {
  restore_.reset();
  signal_state.guard_active = 0;
  if (signal_state.modes_active) {
    signal_state.modes_active = 0;
    close(signal_state.modes_fd);
    signal_state.modes_fd = -1;
  }
}

std::optional<CellPosition> ParseCursorReport(std::string_view answer) {
  for (std::size_t start = answer.find("\x1B["); start != std::string_view::npos;
       start = answer.find("\x1B[", start + 1)) {
    std::size_t at = start + 2;
    int numbers[2] = {0, 0};
    bool ok = true;
    for (int i = 0; i < 2 && ok; ++i) {
      std::size_t digits = 0;
      while (at < answer.size() && answer[at] >= '0' && answer[at] <= '9' && digits < 5) {
        numbers[i] = numbers[i] * 10 + (answer[at] - '0');
        ++at;
        ++digits;
      }
      char expected = i == 0 ? ';' : 'R';
      ok = digits > 0 && at < answer.size() && answer[at] == expected;
      ++at;
    }
    if (ok && numbers[0] > 0 && numbers[1] > 0) return CellPosition{numbers[0], numbers[1]};
  }
  return std::nullopt;
}

namespace {

// Questions whose answers did not come in time; such an answer may still
// arrive, ahead of the next one.
int late_answers = 0;

// Splits what the terminal delivers into cursor reports (ESC [ digits ;
// digits R) and everything else, which is kept to be put back.
class ReportScanner {
 public:
  // Takes one byte; a position when it completes a report.
  std::optional<CellPosition> Take(char byte) {
    if (length_ == 0 && byte != '\x1B') {
      Keep(byte);
      return std::nullopt;
    }
    if (length_ < sizeof sequence_) sequence_[length_++] = byte;
    std::string_view so_far(sequence_, length_);
    if (byte == 'R') {
      std::optional<CellPosition> position = ParseCursorReport(so_far);
      length_ = 0;
      if (position) return position;
      KeepAll(so_far);
      return std::nullopt;
    }
    if (!CouldBeReport(so_far)) {
      length_ = 0;
      // The byte that broke it may start a report of its own.
      KeepAll(so_far.substr(0, so_far.size() - 1));
      return Take(byte);
    }
    return std::nullopt;
  }
  // The bytes kept, with a report that was cut off.
  std::string_view Kept() {
    KeepAll(std::string_view(sequence_, length_));
    length_ = 0;
    return std::string_view(kept_, kept_length_);
  }

 private:
  static bool CouldBeReport(std::string_view so_far) {
    if (so_far.size() == 1) return so_far[0] == '\x1B';
    if (so_far[1] != '[' || so_far.size() > 16) return false;
    for (char c : so_far.substr(2))
      if ((c < '0' || c > '9') && c != ';') return false;
    return true;
  }
  void Keep(char byte) {
    if (kept_length_ < sizeof kept_) kept_[kept_length_++] = byte;
  }
  void KeepAll(std::string_view bytes) {
    for (char byte : bytes) Keep(byte);
  }

  char sequence_[24] = {};
  std::size_t length_ = 0;
  char kept_[4096] = {};
  std::size_t kept_length_ = 0;
};

// Puts typed bytes back into a terminal's input, as if typed again.
void PutBackTyped(int tty_fd, std::string_view bytes) {
#ifdef TIOCSTI
  for (char byte : bytes)
    if (ioctl(tty_fd, TIOCSTI, &byte) != 0) return;  // not allowed here: they are lost
#else
  (void)tty_fd;
  (void)bytes;
#endif
}

std::optional<CellPosition> AwaitCursorReport(int tty_fd, int timeout_ms, ReportScanner& scanner) {
  long long deadline = MonotonicMilliseconds() + timeout_ms;
  for (;;) {
    long long left = deadline - MonotonicMilliseconds();
    if (left <= 0) return std::nullopt;
    struct pollfd ready {
      tty_fd, POLLIN, 0
    };
    int n = poll(&ready, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    char buffer[64];
    ssize_t got = read(tty_fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return std::nullopt;
    for (ssize_t i = 0; i < got; ++i) {
      std::optional<CellPosition> position = scanner.Take(buffer[i]);
      if (!position) continue;
      if (late_answers > 0) {
        --late_answers;  // the answer to an earlier question
        continue;
      }
      // Whatever came with the report is typed input.
      for (ssize_t rest = i + 1; rest < got; ++rest) scanner.Take(buffer[rest]);
      return position;
    }
  }
}

}  // namespace

std::optional<CellPosition> QueryCursorPosition(int tty_fd, int timeout_ms) {
  if (tty_fd < 0) return std::nullopt;
  // A background job would be stopped for changing the terminal's modes,
  // and the answer would go to the job in the foreground.
  if (tcgetpgrp(tty_fd) != getpgrp()) return std::nullopt;
  RawInput raw(tty_fd, 0, true);
  if (!raw.active()) return std::nullopt;
  WriteAll(tty_fd, "\x1B[6n");
  ReportScanner scanner;
  std::optional<CellPosition> position = AwaitCursorReport(tty_fd, timeout_ms, scanner);
  if (!position) ++late_answers;
  PutBackTyped(tty_fd, scanner.Kept());
  return position;
}

std::optional<CellPosition> CursorReports::Query(int tty_fd) {
  if (tty_fd < 0 || silent_ || left_ms_ <= 0) return std::nullopt;
  if (tcgetpgrp(tty_fd) != getpgrp()) return std::nullopt;
  long long start = MonotonicMilliseconds();
  std::optional<CellPosition> position = QueryCursorPosition(tty_fd, left_ms_);
  long long spent = MonotonicMilliseconds() - start;
  left_ms_ -= static_cast<int>(std::min<long long>(spent, left_ms_));
  if (!position) silent_ = true;
  return position;
}

void WriteAll(int fd, std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      struct pollfd ready {
        fd, POLLOUT, 0
      };
      if (poll(&ready, 1, 1000) > 0) continue;
    }
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace taviko
