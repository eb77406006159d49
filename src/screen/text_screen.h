#pragma once

#include <string_view>

#include "platform/byte_sink.h"
#include "platform/display.h"

namespace taviko {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kLastScrollRow = 24;
inline constexpr int kTabWidth = 8;
inline constexpr unsigned char kTextAttribute = 0x07;

// The one console of a run: an 80x25 cell model with one cursor, drawn on
// the Display in console mode, or sent as a byte stream to standard output
// in stream mode. Positions are 1-based, row first.
class TextScreen {
 public:
  // `console` is whether standard output is the console; it fixes the mode
  // at Open.
  TextScreen(Display& display, ByteSink& stream, bool console);

  // Takes the display's size, decides the output mode, hides the cursor.
  void Open();
  // Blanks all 25 rows; cursor to row 1, column 1.
  void Clear();
  // Moves the cursor. Raises kIllegalFunctionCall for a row outside 1..25 or
  // a column outside 1..80; the cursor then stays where it was.
  void Locate(int row, int column);
  // Writes one item by the fitting rule and the byte rules. No line end.
  void WriteText(std::string_view text);
  // The line end.
  void EndLine();
  // Shows the display cursor at the cursor position for a child command.
  void YieldToChild();
  // Takes over the cursor position the child left (or blanks the display if
  // the child changed its mode).
  void ResumeAfterChild();
  // Leaves the display cursor visible at the cursor position.
  void Close();

  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  bool IsConsole() const { return console_; }

 private:
  Display& display_;
  ByteSink& stream_;
  bool console_;
  int row_ = 1;
  int column_ = 1;
  int stream_column_ = 1;
};

}  // namespace taviko
