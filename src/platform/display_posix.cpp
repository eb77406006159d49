#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "base/cp437.h"
#include "platform/display.h"
#include "platform/terminal_posix.h"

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
constexpr int kCursorReportTimeoutMs = 500;
constexpr DisplaySize kFallbackSize{25, 80};

// The controlling terminal, for reading the cursor back; only when it is the
// terminal that standard output shows (-1 otherwise).
int OpenCursorReportTerminal() {
  if (tcgetsid(STDOUT_FILENO) < 0) return -1;  // not the controlling terminal
  return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

std::optional<DisplaySize> TerminalSize(int fd) {
  struct winsize size {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return DisplaySize{size.ws_row, size.ws_col};
}

// The console display on a terminal: the cells are the terminal's own, the
// scrolling region is every row but the last, and the terminal's auto-wrap
// is off while the program writes. Output is kept in a buffer and written
// in blocks.
class TerminalDisplay final : public Display {
 public:
  TerminalDisplay()
      : size_(TerminalSize(STDOUT_FILENO).value_or(kFallbackSize)),
        tty_fd_(OpenCursorReportTerminal()),
        signal_guard_(STDOUT_FILENO, kSignalRestore) {
    EnterProgramModes();
  }
  ~TerminalDisplay() override {
    Restore();
    if (tty_fd_ >= 0) close(tty_fd_);
  }

  DisplaySize Size() const override { return size_; }

  void PutCells(int row, int column, std::string_view bytes) override {
    MoveTo(row, column);
    for (char byte : bytes) AppendGlyphUtf8(out_, static_cast<unsigned char>(byte));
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
      out_ += kEraseToEndOfScreen;
      return;
    }
    for (int row = first; row <= last; ++row) {
      MoveTo(row, 1);
      out_ += kEraseLine;
    }
  }

  void ScrollUp(int first, int last) override {
    bool whole_region = first == 1 && last == size_.rows - 1;
    if (!whole_region) SetScrollRegion(first, last);
    MoveTo(last, 1);
    out_ += kIndex;
    if (!whole_region) SetScrollRegion(1, size_.rows - 1);
  }

  void PlaceCursor(int row, int column) override { wanted_ = CellPosition{row, column}; }

  void ShowCursor(bool visible) override { out_ += visible ? kCursorVisible : kCursorHidden; }

  void Bell() override { out_ += kBell; }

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
      outcome.cursor = QueryCursorPosition(tty_fd_, kCursorReportTimeoutMs);
    }
    at_ = outcome.cursor;
    EnterProgramModes();
    return outcome;
  }

  void ResetTextMode() override {
    out_ += "\x1B[H";
    out_ += kEraseToEndOfScreen;
    at_ = CellPosition{1, 1};
  }

  void Restore() override {
    if (restored_) return;
    restored_ = true;
    LeaveProgramModes();
    Send();
  }

 private:
  void EnterProgramModes() {
    out_ += kDefaultRendition;
    out_ += kAutoWrapOff;
    out_ += kCursorHidden;
    SetScrollRegion(1, size_.rows - 1);
  }

  // The terminal's normal state, cursor visible at its place.
  void LeaveProgramModes() {
    out_ += kFullScrollRegion;
    at_.reset();
    out_ += kAutoWrapOn;
    SyncCursor();
    out_ += kCursorVisible;
  }

  void SetScrollRegion(int first, int last) {
    out_ += "\x1B[" + std::to_string(first) + ";" + std::to_string(last) + "r";
    at_.reset();  // the terminal homes its cursor
  }

  void MoveTo(int row, int column) {
    column = std::min(column, size_.columns);
    if (at_ && at_->row == row && at_->column == column) return;
    out_ += "\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    at_ = CellPosition{row, column};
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
  std::string out_;
  std::optional<CellPosition> at_;      // where the terminal's cursor is, if known
  std::optional<CellPosition> wanted_;  // where the display cursor should be
  bool restored_ = false;
};

}  // namespace

bool StandardOutputIsConsole() { return isatty(STDOUT_FILENO) == 1; }

std::unique_ptr<Display> OpenConsoleDisplay() { return std::make_unique<TerminalDisplay>(); }

}  // namespace taviko
