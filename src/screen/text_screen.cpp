/*
 * Keeps a cursor model and turns text into display cells or stream bytes, by a mode fixed at
 * construction. On a console, text passes a fitting check, then a byte either acts as a control or
 * joins a pending run of glyphs that reaches the display as one block. Line ends, control bytes,
 * cursor moves and the child hand-over put that run out first, because it remembers just where it
 * began. The stream has a column of its own, which Clear and Locate leave alone. YieldToChild and
 * ResumeAfterChild belong together as a pair around a child command.
 */
#include "screen/text_screen.h"

#include <algorithm>
#include <new>

#include "base/run_error.h"

namespace taviko {
namespace {

// The bytes that act on the cursor or the screen instead of showing a glyph.
constexpr unsigned char kBell = 0x07;
constexpr unsigned char kTab = 0x09;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kHome = 0x0B;
constexpr unsigned char kFormFeed = 0x0C;
constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kCursorRight = 0x1C;
constexpr unsigned char kCursorLeft = 0x1D;
constexpr unsigned char kCursorUp = 0x1E;
constexpr unsigned char kCursorDown = 0x1F;

// The bytes the byte rules give an effect of their own; every other byte is
// shown as its glyph.
bool IsControlByte(unsigned char byte) {
  switch (byte) {
    case kBell:
    case kTab:
    case kLineFeed:
    case kHome:
    case kFormFeed:
    case kCarriageReturn:
    case kCursorRight:
    case kCursorLeft:
    case kCursorUp:
    case kCursorDown:
      return true;
    default:
      return false;
  }
}

// The stream column after a tab sent from `column`: the next tab stop.
int NextTabStop(int column) { return ((column - 1) / kTabWidth + 1) * kTabWidth + 1; }

}  // namespace

TextScreen::TextScreen(Display& display, ByteSink& stream, bool console)
    : display_(display), stream_(stream), console_(console) {
  TakeSize();
}

void TextScreen::TakeSize() {
  DisplaySize size = display_.Size();
  rows_ = std::max(size.rows, 1);
  columns_ = std::max(size.columns, 1);
  row_ = std::min(row_, rows_);
  // One past the last column stays legal, so a pending wrap survives: with 60 columns, a cursor at
  // 81 becomes 61.
  column_ = std::min(column_, columns_ + 1);
  try {
    run_.reserve(static_cast<std::size_t>(columns_));
  } catch (const std::bad_alloc&) {
    // Glyph then puts shorter blocks into the display.
  }
}

void TextScreen::Open() {
  TakeSize();
  display_.ShowCursor(false);
}

void TextScreen::Clear() {
  FlushRun();
  display_.BlankRows(1, rows_);
  row_ = 1;
  column_ = 1;
  display_.PlaceCursor(row_, column_);
}

void TextScreen::Locate(int row, int column) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_)
    Raise(ErrorKind::kIllegalFunctionCall, "Locate");
  FlushRun();
  row_ = row;
  column_ = column;
  display_.PlaceCursor(row_, column_);
}

void TextScreen::WriteText(std::string_view text) {
  if (!console_) {
    StreamWrite(text);
    return;
  }
  int used = column_ - 1;
  // At column 77 of 80 the room is 4, so five bytes start on the next row. At the pending-wrap
  // position the room is 0, so a non-empty item breaks first and an empty one does not. Control
  // bytes count towards the size too.
  if (static_cast<long long>(text.size()) > columns_ - used && used > 0) LineEnd();
  for (char byte : text) {
    unsigned char code = static_cast<unsigned char>(byte);
    if (IsControlByte(code)) {
      ControlByte(code);
    } else {
      Glyph(byte);
    }
  }
  FlushRun();
  display_.PlaceCursor(row_, column_);
}

void TextScreen::EndLine() {
  if (!console_) {
    StreamLineEnd();
    return;
  }
  LineEnd();
  display_.PlaceCursor(row_, column_);
}

void TextScreen::LineEnd() {
  FlushRun();
  ScreenLineEnd();
}

int TextScreen::LastScrollRow() const { return std::max(rows_ - 1, 1); }

// Callers put the run out beforehand; otherwise its glyphs would be drawn after the scroll, on the
// wrong text. With 25 rows, a line end on row 24 or row 25 scrolls rows 1 to 24 and leaves the
// cursor on row 24.
void TextScreen::ScreenLineEnd() {
  const int last_scroll_row = LastScrollRow();
  column_ = 1;
  if (row_ == rows_) row_ = last_scroll_row;
  if (row_ == last_scroll_row) {
    display_.ScrollUp(1, last_scroll_row);
  } else {
    ++row_;
  }
}

void TextScreen::ControlByte(unsigned char byte) {
  FlushRun();
  const int last_scroll_row = LastScrollRow();
  switch (byte) {
    case kBell:
      display_.Bell();
      break;
    case kTab:
      // One blank is written before the test, so a tab from the stop at column 9 goes on to 17.
      // The pending-wrap test matters when the width is no multiple of 8: with 100 columns, a tab
      // from 97 ends at 101 instead of wrapping.
      do {
        Glyph(' ');
      } while (column_ != columns_ + 1 && (column_ - 1) % kTabWidth != 0);
      break;
    case kLineFeed:
    case kCarriageReturn:
      ScreenLineEnd();
      break;
    case kHome:
      row_ = 1;
      column_ = 1;
      break;
    case kFormFeed:
      Clear();
      break;
    case kCursorRight:
      if (column_ < columns_) {
        ++column_;
      } else if (row_ < last_scroll_row) {
        ++row_;
        column_ = 1;
      }
      break;
    case kCursorLeft:
      // From the pending-wrap position this steps back onto the last column. The row below the
      // scrolling region is left out of the move to the row above.
      if (column_ > 1) {
        --column_;
      } else if (row_ >= 2 && row_ <= last_scroll_row) {
        --row_;
        column_ = columns_;
      }
      break;
    case kCursorUp:
      if (row_ >= 2 && row_ <= last_scroll_row) --row_;
      break;
    case kCursorDown:
      if (row_ < last_scroll_row) ++row_;
      break;
    default:
      break;
  }
}

void TextScreen::Glyph(char byte) {
  // The wrap waits for the next glyph, so filling a row neither scrolls nor moves to a new one by
  // itself.
  if (column_ == columns_ + 1) {
    FlushRun();
    ScreenLineEnd();
  }
  // Within the room taken for a row, so that writing never allocates.
  if (!run_.empty() && run_.size() == run_.capacity()) FlushRun();
  if (run_.empty()) {
    run_row_ = row_;
    run_column_ = column_;
  }
  run_ += byte;
  ++column_;
}

void TextScreen::FlushRun() {
  if (run_.empty()) return;
  display_.PutCells(run_row_, run_column_, run_);
  run_.clear();
}

void TextScreen::StreamWrite(std::string_view text) {
  int used = stream_column_ - 1;
  // The stream is measured against the fixed 80 columns, whatever the width of the display.
  if (static_cast<long long>(text.size()) > kScreenColumns - used && used > 0) StreamLineEnd();
  // Sent in pieces from a fixed buffer: the fatal error path writes through
  // here when memory has run out.
  char piece[256];
  std::size_t length = 0;
  auto put = [&](char byte) {
    if (length == sizeof piece) {
      stream_.Write(std::string_view(piece, length));
      length = 0;
    }
    piece[length++] = byte;
  };
  for (char byte : text) {
    switch (static_cast<unsigned char>(byte)) {
      case kCarriageReturn:
      // CR and LF are treated alike and singly, so a CR LF pair inside the text goes out as two
      // line ends.
      case kLineFeed:
        put('\r');
        put('\n');
        stream_column_ = 1;
        break;
      case kTab:
        put(byte);
        stream_column_ = NextTabStop(stream_column_);
        break;
      case kHome:
      case kFormFeed:
        put(byte);
        stream_column_ = 1;
        break;
      default:
        put(byte);
        ++stream_column_;
        break;
    }
  }
  if (length > 0) stream_.Write(std::string_view(piece, length));
}

void TextScreen::StreamLineEnd() {
  stream_.Write("\r\n");
  stream_column_ = 1;
}

void TextScreen::YieldToChild() {
  // Pending output leaves before the display is released, so it comes ahead of what the child
  // writes.
  FlushRun();
  stream_.Flush();
  display_.PlaceCursor(row_, column_);
  display_.ReleaseForChild();
}

void TextScreen::ResumeAfterChild() {
  ChildOutcome outcome = display_.ReclaimAfterChild();
  if (outcome.mode_changed) {
    // The mode is reset before the size is taken, so the model gets the size that holds from now
    // on.
    display_.ResetTextMode();
    TakeSize();
    row_ = 1;
    column_ = 1;
  } else {
    if (outcome.cursor) {
      row_ = std::clamp(outcome.cursor->row, 1, rows_);
      column_ = std::clamp(outcome.cursor->column, 1, columns_);
    }
    // This also applies to a position that was kept because the child's cursor is unknown.
    if (row_ == rows_) {
      if (console_) {
        ScreenLineEnd();
      } else {
        // The display is not scrolled in stream mode; the model's row moves up and the line end
        // goes to the stream.
        row_ = LastScrollRow();
        column_ = 1;
        StreamLineEnd();
      }
    }
  }
  display_.ShowCursor(false);
  display_.PlaceCursor(row_, column_);
}

void TextScreen::Flush() {
  FlushRun();
  stream_.Flush();
  display_.PlaceCursor(row_, column_);
  display_.Flush();
}

void TextScreen::Close() {
  FlushRun();
  stream_.Flush();
  display_.PlaceCursor(row_, column_);
  display_.Restore();
}

}  // namespace taviko
