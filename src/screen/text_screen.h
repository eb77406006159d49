#pragma once

#include <string>
#include <string_view>

#include "platform/byte_sink.h"
#include "platform/display.h"

namespace taviko {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kLastScrollRow = 24;
inline constexpr int kTabWidth = 8;
inline constexpr unsigned char kTextAttribute = 0x07;

// The one console of a run: a cell model with one cursor, drawn on the
// Display in console mode, or sent as a byte stream to standard output in
// stream mode. Positions are 1-based, row first.
//
// The model takes the display's own size: its column count stands for the
// 80 columns and its row count for the 25 rows of a standard display, and
// the scrolling region is every row but the last. A display of one row is
// its own scrolling region: a line end there blanks it. The cursor column
// runs up to one past the last column, the pending-wrap position.
class TextScreen {
 public:
  // `console` is whether standard output is the console; it fixes the mode.
  // In stream mode text goes to `stream` only; the display still follows
  // Clear, Locate and the child hand-over.
  TextScreen(Display& display, ByteSink& stream, bool console);

  // Takes the display's size and hides its cursor.
  void Open();
  // Blanks every row; cursor to row 1, column 1. Sends nothing in stream
  // mode.
  void Clear();
  // Moves the cursor. Raises kIllegalFunctionCall for a row outside
  // 1..Rows() or a column outside 1..Columns(); the cursor then stays where it
  // was. Sends nothing in stream mode.
  void Locate(int row, int column);
  // Writes one item: a line end first when it does not fit in the rest of
  // the line (and the cursor is not in column 1), then each byte by the byte
  // rules. No line end after it. Never fails, and never allocates (the
  // fatal error path relies on it when memory has run out).
  void WriteText(std::string_view text);
  // The line end (CR LF in stream mode).
  void EndLine();
  // Just before a child command runs: everything flushed, the display in its
  // normal state with the cursor visible at the cursor position.
  void YieldToChild();
  // As soon as the child has ended: takes over the cursor position the child
  // left (a line end follows when that is on the last row), or, when the
  // child changed the display's mode or size, blanks it in the program's
  // mode and puts the cursor at row 1, column 1. Keeps the last position when
  // the display cannot tell where the child left its cursor.
  void ResumeAfterChild();
  // Sends whatever is buffered to the display or the stream; for the moments
  // the run may wait on something else (a device, a pipe).
  void Flush();
  // Last call: the display cursor visible at the cursor position, every
  // display mode restored, everything flushed.
  void Close();

  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  bool IsConsole() const { return console_; }

 private:
  void TakeSize();
  int LastScrollRow() const;
  void LineEnd();
  void ScreenLineEnd();
  void ControlByte(unsigned char byte);
  void Glyph(char byte);
  void FlushRun();
  void StreamWrite(std::string_view text);
  void StreamLineEnd();

  Display& display_;
  ByteSink& stream_;
  bool console_;
  int rows_ = kScreenRows;
  int columns_ = kScreenColumns;
  int row_ = 1;
  int column_ = 1;
  int stream_column_ = 1;
  // Glyphs written but not yet put into the display: one block of one row.
  std::string run_;
  int run_row_ = 1;
  int run_column_ = 1;
};

}  // namespace taviko
