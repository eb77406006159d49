#pragma once

// Terminal helpers shared by the POSIX console display and keyboard wait.

#include <optional>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/posix/support.h"

namespace taviko {

// Puts a terminal's input into a non-canonical, non-echoing mode for as long
// as it lives, and puts the saved mode back when destroyed (also when the
// process is ended by SIGTERM or SIGHUP while a TerminalSignalGuard exists).
// Does nothing when `fd` is not a terminal.
class RawInput {
 public:
  // `min_bytes`: a read waits for that many bytes (0: returns what is there).
  // `keep_signals`: whether the interrupt keys still raise signals.
  RawInput(int fd, int min_bytes, bool keep_signals);
  ~RawInput();
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;
  bool active() const { return active_; }

 private:
  int fd_;
  bool active_ = false;
};

// While one exists, SIGTERM and SIGHUP first write `restore_sequence` to
// `fd`, put back the input mode of a live RawInput and, when the process is
// in the foreground, the controlling terminal's modes as they were when the
// guard was made; then they end the process by the signal as before. The previous handling comes
// back when it is destroyed. Only one may exist at a time.
class TerminalSignalGuard {
 public:
  TerminalSignalGuard(int fd, std::string_view restore_sequence);
  ~TerminalSignalGuard();
  TerminalSignalGuard(const TerminalSignalGuard&) = delete;
  TerminalSignalGuard& operator=(const TerminalSignalGuard&) = delete;

 private:
  std::optional<SignalRestore> restore_;
};

// The position in a cursor position report (ESC [ row ; column R) found in
// `answer`; bytes around it are ignored. Nothing when there is none.
std::optional<CellPosition> ParseCursorReport(std::string_view answer);

// Asks the terminal on `tty_fd` where its cursor is (ESC [ 6n) and waits up
// to `timeout_ms` for the answer. Nothing when it does not answer in time,
// and nothing without asking when the process is not in the terminal's
// foreground process group (a background job). Only the report is consumed:
// keys typed before or meanwhile are put back into the terminal's input
// (TIOCSTI) where the system allows it, without echo; an answer that comes
// after its question had timed out is skipped. Never allocates.
std::optional<CellPosition> QueryCursorPosition(int tty_fd, int timeout_ms);

// The cursor questions of one run: all of them together wait at most
// `total_ms` for answers, and a terminal that let one question go
// unanswered is not asked again (it is taken to be one that never answers).
// A process outside the terminal's foreground group is not asked, and that
// does not count against the terminal. Never allocates.
class CursorReports {
 public:
  explicit CursorReports(int total_ms) : left_ms_(total_ms) {}

  // As QueryCursorPosition, within what is left of the allowance; nothing
  // without asking once the allowance is used up or the terminal has been
  // silent.
  std::optional<CellPosition> Query(int tty_fd);

  bool silent() const { return silent_; }

 private:
  int left_ms_;
  bool silent_ = false;
};

// Writes all of `bytes` to `fd`, retrying after interruptions; a failure
// drops the rest.
void WriteAll(int fd, std::string_view bytes);

}  // namespace taviko
