#include "platform/display.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "base/cp437.h"
#include "platform/posix/terminal.h"

namespace taviko {
namespace {

// ECMA-48 / VT sequences.
constexpr std::string_view kAutoWrapOff = "\x1B[?7l";
constexpr std::string_view kAutoWrapOn = "\x1B[?7h";
constexpr std::string_view kCursorHidden = "\x1B[?25l";
constexpr std::string_view kCursorVisible = "\x1B[?25h";
constexpr std::string_view kFullScrollRegion = "\x1B[r";
constexpr std::string_view kDefaultRendition = "\x1B[m";
constexpr std::string_view kEraseToEndOfScreen = "\x1B[J";
constexpr std::string_view kEraseLine = "\x1B[2K";
constexpr std::string_view kIndex =
    "\x1B"
    "D";
constexpr std::string_view kBell = "\a";
// Cancels a sequence cut off by the signal, keeps the cursor where it is
// across the region reset, then the normal modes.
constexpr std::string_view kSignalRestore =
    "\x18\x1B"
    "7\x1B[r\x1B"
    "8\x1B[?7h\x1B[?25h";

constexpr std::size_t kFlushThreshold = 16384;
// The output buffer's room, taken at the start: appending never allocates
// later, so that the display can always be restored, also when memory has
// run out.
constexpr std::size_t kOutputRoom = 2 * kFlushThreshold;
// What one run waits for cursor reports, all questions together.
constexpr int kCursorReportAllowanceMs = 500;
constexpr DisplaySize kFallbackSize{25, 80};

// The controlling terminal, for reading the cursor back; only when it is the
// terminal that standard output shows (-1 otherwise).
int OpenCursorReportTerminal() {
  // tcgetpgrp fails for a terminal that is not the controlling one.
  if (tcgetpgrp(STDOUT_FILENO) < 0) return -1;
  return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

std::optional<DisplaySize> TerminalSize(int fd) {
  struct winsize size {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return DisplaySize{size.ws_row, size.ws_col};
}

// Keeps what is typed off the screen while the program owns the terminal:
// its echo is off from the start until Restore (also for the child, which
// reads nothing), and its saved modes are put back then. The typed keys stay
// queued for whoever reads the terminal next. Does nothing in the
// background, where changing the modes would stop the process.
class EchoOff {
 public:
  explicit EchoOff(int tty_fd) : fd_(tty_fd) {
    if (fd_ < 0 || tcgetpgrp(fd_) != getpgrp() || tcgetattr(fd_, &saved_) != 0) return;
    active_ = true;
    Apply();
  }
  ~EchoOff() { Restore(); }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

  // Again after a child, which may have changed the modes.
  void Apply() {
    if (!active_) return;
    struct termios modes {};
    if (tcgetattr(fd_, &modes) != 0) return;
    modes.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
    tcsetattr(fd_, TCSANOW, &modes);
  }
  void Restore() {
    if (!active_) return;
    active_ = false;
    if (tcgetpgrp(fd_) == getpgrp()) tcsetattr(fd_, TCSANOW, &saved_);
  }

 private:
  int fd_;
  bool active_ = false;
  struct termios saved_ {};
};

// The console display on a terminal: the cells are the terminal's own, the
// scrolling region is every row but the last, and the terminal's auto-wrap
// is off while the program writes. Output is kept in a buffer and written
// in blocks.
class TerminalDisplay final : public Display {
 public:
  TerminalDisplay()
      : size_(TerminalSize(STDOUT_FILENO).value_or(kFallbackSize)),
        tty_fd_(OpenCursorReportTerminal()),
        signal_guard_(STDOUT_FILENO, kSignalRestore),
        echo_off_(tty_fd_) {
    out_.reserve(kOutputRoom);
    EnterProgramModes();
  }
  ~TerminalDisplay() override {
    Restore();
    if (tty_fd_ >= 0) close(tty_fd_);
  }
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  DisplaySize Size() const override { return size_; }

  void PutCells(int row, int column, std::string_view bytes) override {
    MoveTo(row, column);
    for (char byte : bytes) {
      if (out_.size() + 3 > out_.capacity()) Send();
      AppendGlyphUtf8(out_, static_cast<unsigned char>(byte));
    }
    int end = column + static_cast<int>(bytes.size());
    if (end > size_.columns) {
      at_.reset();  // the terminal's cursor stays on the last column
    } else {
      at_ = CellPosition{row, end};
    }
    if (out_.size() >= kFlushThreshold) Send();
  }

  void BlankRows(int first, int last) override {
    if (last >= size_.rows) {
      MoveTo(first, 1);
      Append(kEraseToEndOfScreen);
      return;
    }
    for (int row = first; row <= last; ++row) {
      MoveTo(row, 1);
      Append(kEraseLine);
    }
  }

  void ScrollUp(int first, int last) override {
    bool whole_region = first == 1 && last == ScrollBottom();
    if (!whole_region) SetScrollRegion(first, last);
    MoveTo(last, 1);
    Append(kIndex);
    if (!whole_region) SetScrollRegion(1, ScrollBottom());
  }

  void PlaceCursor(int row, int column) override { wanted_ = CellPosition{row, column}; }

  void ShowCursor(bool visible) override { Append(visible ? kCursorVisible : kCursorHidden); }

  void Bell() override { Append(kBell); }

  // Flushing comes before the program waits on something that may move the
  // terminal's cursor (a device echoing what is typed): its place is then
  // unknown.
  void Flush() override {
    SyncCursor();
    Send();
    at_.reset();
  }

  void ReleaseForChild() override {
    LeaveProgramModes();
    Send();
  }

  ChildOutcome ReclaimAfterChild() override {
    ChildOutcome outcome;
    DisplaySize now = TerminalSize(STDOUT_FILENO).value_or(size_);
    if (now != size_) {
      size_ = now;
      outcome.mode_changed = true;
    } else {
      outcome.cursor = cursor_reports_.Query(tty_fd_);
    }
    at_ = outcome.cursor;
    echo_off_.Apply();
    EnterProgramModes();
    return outcome;
  }

  void ResetTextMode() override {
    Append("\x1B[H");
    Append(kEraseToEndOfScreen);
    at_ = CellPosition{1, 1};
  }

  void Restore() override {
    if (restored_) return;
    restored_ = true;
    LeaveProgramModes();
    Send();
    echo_off_.Restore();
  }

 private:
  void EnterProgramModes() {
    Append(kDefaultRendition);
    Append(kAutoWrapOff);
    Append(kCursorHidden);
    SetScrollRegion(1, ScrollBottom());
  }

  // The terminal's normal state, cursor visible at its place.
  void LeaveProgramModes() {
    Append(kFullScrollRegion);
    at_.reset();
    Append(kAutoWrapOn);
    SyncCursor();
    Append(kCursorVisible);
  }

  // The last row of the scrolling region: every row but the last, or the
  // whole of a one-row terminal.
  int ScrollBottom() const { return std::max(size_.rows - 1, 1); }

  void SetScrollRegion(int first, int last) {
    if (last > first) {
      AppendSequence(first, last, 'r');
    } else {
      Append(kFullScrollRegion);  // a region needs two rows
    }
    at_.reset();  // the terminal homes its cursor
  }

  void MoveTo(int row, int column) {
    column = std::min(column, size_.columns);
    if (at_ && at_->row == row && at_->column == column) return;
    AppendSequence(row, column, 'H');
    at_ = CellPosition{row, column};
  }

  // ESC [ first ; second final, formatted without allocating.
  void AppendSequence(int first, int second, char final_byte) {
    char sequence[32];
    int length =
        std::snprintf(sequence, sizeof sequence, "\x1B[%d;%d%c", first, second, final_byte);
    if (length > 0) Append(std::string_view(sequence, static_cast<std::size_t>(length)));
  }

  // Appends within the room taken at the start; what would not fit sends
  // the buffer first.
  void Append(std::string_view bytes) {
    if (out_.size() + bytes.size() > out_.capacity()) Send();
    if (bytes.size() > out_.capacity()) {
      WriteAll(STDOUT_FILENO, bytes);
      return;
    }
    out_.append(bytes);
  }

  void SyncCursor() {
    if (wanted_) MoveTo(wanted_->row, wanted_->column);
  }

  void Send() {
    WriteAll(STDOUT_FILENO, out_);
    out_.clear();
  }

  DisplaySize size_;
  int tty_fd_;
  TerminalSignalGuard signal_guard_;
  EchoOff echo_off_;
  CursorReports cursor_reports_{kCursorReportAllowanceMs};
  std::string out_;
  std::optional<CellPosition> at_;      // where the terminal's cursor is, if known
  std::optional<CellPosition> wanted_;  // where the display cursor should be
  bool restored_ = false;
};

}  // namespace

bool StandardOutputIsConsole() { return isatty(STDOUT_FILENO) == 1; }

std::unique_ptr<Display> OpenConsoleDisplay() { return std::make_unique<TerminalDisplay>(); }

}  // namespace taviko
