#include "platform/display.h"

#include <algorithm>
#include <optional>

#include "base/cp437.h"
#include "platform/win32/support.h"

namespace taviko {
namespace {

constexpr WORD kAttribute = 0x07;
constexpr DWORD kBellFrequency = 800;
constexpr DWORD kBellMilliseconds = 200;

// The console's visible window within its screen buffer.
struct Window {
  SHORT left = 0;
  SHORT top = 0;
  DisplaySize size;
};

std::optional<Window> WindowOf(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return std::nullopt;
  int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  if (rows <= 0 || columns <= 0) return std::nullopt;
  return Window{info.srWindow.Left, info.srWindow.Top, DisplaySize{rows, columns}};
}

// The console display on a Windows console screen buffer. The cells are
// the buffer's cells within the visible window; row 1 is the window's top
// row. Cells are written in blocks with attribute 07h and code page 437
// glyphs; the console's own cursor follows the program's cursor only when
// something may look at it (a device echo, a child, the end).
class ConsoleDisplay final : public Display {
 public:
  explicit ConsoleDisplay(HANDLE console) : console_(console) {
    window_ = WindowOf(console_).value_or(Window{});
    have_cursor_info_ = GetConsoleCursorInfo(console_, &saved_cursor_) != 0;
    if (have_cursor_info_ && saved_cursor_.dwSize == 0) saved_cursor_.dwSize = 25;
  }
  ~ConsoleDisplay() override { Restore(); }
  ConsoleDisplay(const ConsoleDisplay&) = delete;
  ConsoleDisplay& operator=(const ConsoleDisplay&) = delete;

  DisplaySize Size() const override { return window_.size; }

  // In blocks of a fixed buffer: the fatal error path writes through here
  // when memory has run out.
  void PutCells(int row, int column, std::string_view bytes) override {
    int count = std::min<int>(static_cast<int>(bytes.size()), window_.size.columns - column + 1);
    constexpr int kBlock = 256;
    CHAR_INFO cells[kBlock];
    for (int done = 0; done < count; done += kBlock) {
      int block = std::min(kBlock, count - done);
      for (int i = 0; i < block; ++i) {
        cells[i].Char.UnicodeChar =
            static_cast<WCHAR>(Cp437Glyph(static_cast<unsigned char>(bytes[done + i])));
        cells[i].Attributes = kAttribute;
      }
      SMALL_RECT region = Region(row, column + done, row, column + done + block - 1);
      WriteConsoleOutputW(console_, cells, COORD{static_cast<SHORT>(block), 1}, COORD{0, 0},
                          &region);
    }
  }

  void BlankRows(int first, int last) override {
    for (int row = first; row <= last; ++row) {
      COORD start = At(row, 1);
      DWORD written = 0;
      auto width = static_cast<DWORD>(window_.size.columns);
      FillConsoleOutputCharacterW(console_, L' ', width, start, &written);
      FillConsoleOutputAttribute(console_, kAttribute, width, start, &written);
    }
  }

  void ScrollUp(int first, int last) override {
    if (last <= first) {
      BlankRows(first, last);
      return;
    }
    SMALL_RECT moved = Region(first + 1, 1, last, window_.size.columns);
    SMALL_RECT clip = Region(first, 1, last, window_.size.columns);
    CHAR_INFO fill{};
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = kAttribute;
    ScrollConsoleScreenBufferW(console_, &moved, &clip, At(first, 1), &fill);
    BlankRows(last, last);
  }

  void PlaceCursor(int row, int column) override { wanted_ = CellPosition{row, column}; }

  void ShowCursor(bool visible) override {
    CONSOLE_CURSOR_INFO info = saved_cursor_;
    if (!have_cursor_info_) info.dwSize = 25;
    info.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(console_, &info);
  }

  // The console's bell when it handles control characters, else a tone.
  void Bell() override {
    DWORD mode = 0;
    if (GetConsoleMode(console_, &mode) && (mode & ENABLE_PROCESSED_OUTPUT) != 0) {
      DWORD written = 0;
      SyncCursor();
      WriteConsoleW(console_, L"\a", 1, &written, nullptr);
    } else {
      Beep(kBellFrequency, kBellMilliseconds);
    }
  }

  void Flush() override { SyncCursor(); }

  void ReleaseForChild() override {
    SyncCursor();
    ShowCursor(true);
  }

  ChildOutcome ReclaimAfterChild() override {
    ChildOutcome outcome;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::optional<Window> now = WindowOf(console_);
    if (!now || !GetConsoleScreenBufferInfo(console_, &info)) return outcome;
    if (now->size != window_.size) {
      outcome.mode_changed = true;
      window_ = *now;
      return outcome;
    }
    // The window follows what the child wrote: its rows are the display's
    // rows from now on, as the child left them.
    window_ = *now;
    outcome.cursor = CellPosition{info.dwCursorPosition.Y - window_.top + 1,
                                  info.dwCursorPosition.X - window_.left + 1};
    wanted_ = outcome.cursor;
    return outcome;
  }

  void ResetTextMode() override {
    window_ = WindowOf(console_).value_or(window_);
    BlankRows(1, window_.size.rows);
    wanted_ = CellPosition{1, 1};
    SyncCursor();
  }

  void Restore() override {
    if (restored_) return;
    restored_ = true;
    SyncCursor();
    ShowCursor(true);
  }

 private:
  COORD At(int row, int column) const {
    return COORD{static_cast<SHORT>(window_.left + column - 1),
                 static_cast<SHORT>(window_.top + row - 1)};
  }
  SMALL_RECT Region(int top, int left, int bottom, int right) const {
    COORD from = At(top, left);
    COORD to = At(bottom, right);
    return SMALL_RECT{from.X, from.Y, to.X, to.Y};
  }
  void SyncCursor() {
    if (!wanted_) return;
    int row = std::clamp(wanted_->row, 1, window_.size.rows);
    int column = std::clamp(wanted_->column, 1, window_.size.columns);
    SetConsoleCursorPosition(console_, At(row, column));
  }

  HANDLE console_;
  Window window_;
  CONSOLE_CURSOR_INFO saved_cursor_{25, TRUE};
  bool have_cursor_info_ = false;
  std::optional<CellPosition> wanted_;
  bool restored_ = false;
};

}  // namespace

bool StandardOutputIsConsole() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

std::unique_ptr<Display> OpenConsoleDisplay() {
  return std::make_unique<ConsoleDisplay>(GetStdHandle(STD_OUTPUT_HANDLE));
}

}  // namespace taviko
