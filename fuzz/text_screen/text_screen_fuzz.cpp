// The text screen's placement and byte rules over the in-memory display, for
// displays of any size from one cell up: a header of rows, columns and mode,
// then operations (clear, locate, write an item, line end, a child, flush).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "screen/text_screen.h"
#include "testing/memory_byte_sink.h"
#include "testing/memory_display.h"

namespace {

using namespace taviko;

// Aborting ends the process, which libFuzzer reports as a crash along with the input that caused
// it. Unlike assert, this also works in builds with NDEBUG.
void Check(bool holds) {
  if (!holds) std::abort();
}

// Turns the fuzzer's bytes into choices and never fails: once they run out, Byte() gives 0 and
// Bytes() an empty view. The views point into the fuzzer's own buffer, so they hold only during
// the run.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  int Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string_view Bytes(std::size_t count) {
    // A request for 200 bytes with 5 left yields those 5, so at_ never passes size_.
    count = std::min(count, size_ - std::min(at_, size_));
    std::string_view bytes(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void CheckCursor(const TextScreen& screen, const MemoryDisplay& display) {
  Check(screen.CursorRow() >= 1 && screen.CursorRow() <= screen.Rows());
  // One column past the last is a valid place: the line is full and the wrap waits for the next
  // glyph. On 80 columns that is column 81.
  Check(screen.CursorColumn() >= 1 && screen.CursorColumn() <= screen.Columns() + 1);
  Check(screen.Rows() == display.Size().rows && screen.Columns() == display.Size().columns);
  CellPosition cursor = display.Cursor();
  Check(cursor.row >= 1 && cursor.row <= display.Size().rows);
  Check(cursor.column >= 1 && cursor.column <= display.Size().columns + 1);
}

// The console screen's rules written out once more, plainly and byte by
// byte, for comparison: cells and cursor of a display of any size.
class ReferenceScreen {
 public:
  ReferenceScreen(int rows, int columns) : rows_(rows), columns_(columns) { Clear(); }

  // Takes over what a child left (the display's cells, the screen's cursor).
  void Resync(const MemoryDisplay& display, int row, int column) {
    // The child may have resized the display, so the size is read again before the rows are
    // copied. Later differences can then come only from later operations.
    rows_ = display.Size().rows;
    columns_ = display.Size().columns;
    cells_.clear();
    for (int r = 1; r <= rows_; ++r) cells_.push_back(display.Row(r));
    row_ = row;
    column_ = column;
  }
  void Clear() {
    cells_.assign(static_cast<std::size_t>(rows_),
                  std::string(static_cast<std::size_t>(columns_), ' '));
    row_ = 1;
    column_ = 1;
  }
  bool Locate(int row, int column) {
    // The column past the last is refused here, although writing can leave the cursor there. A
    // refusal changes nothing.
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return false;
    row_ = row;
    column_ = column;
    return true;
  }
  void EndLine() { LineEnd(); }
  void WriteText(std::string_view text) {
    int used = column_ - 1;
    // An item that does not fit in the rest of a started line moves whole to the next. With 80
    // columns and the cursor at 76, five bytes stay and six move. From column 1 a longer item is
    // simply written and wraps in Glyph(). Control bytes count towards the size.
    if (static_cast<int>(text.size()) > columns_ - used && used > 0) LineEnd();
    for (char c : text) Byte(static_cast<unsigned char>(c));
  }
  bool Same(const MemoryDisplay& display, const TextScreen& screen) const {
    if (screen.CursorRow() != row_ || screen.CursorColumn() != column_) return false;
    for (int r = 1; r <= rows_; ++r)
      if (display.Row(r) != cells_[static_cast<std::size_t>(r - 1)]) return false;
    return true;
  }

 private:
  // The scrolling region is every row but the last; one row scrolls itself.
  int LastScrollRow() const { return rows_ > 1 ? rows_ - 1 : 1; }

  void LineEnd() {
    column_ = 1;
    // The last row lies outside the scrolling region. With 25 rows, a line end on row 25 goes to
    // row 24 and scrolls rows 1 to 24; row 25 keeps its text. With one row the copy loop does
    // nothing and the row is blanked.
    if (row_ == rows_) row_ = LastScrollRow();
    if (row_ == LastScrollRow()) {
      for (int r = 1; r < LastScrollRow(); ++r)
        cells_[static_cast<std::size_t>(r - 1)] = cells_[static_cast<std::size_t>(r)];
      cells_[static_cast<std::size_t>(LastScrollRow() - 1)].assign(
          static_cast<std::size_t>(columns_), ' ');
    } else {
      ++row_;
    }
  }
  void Glyph(char c) {
    // The wrap happens only when another glyph arrives, so filling the last column does not scroll
    // by itself.
    if (column_ == columns_ + 1) LineEnd();
    cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = c;
    ++column_;
  }
  void Byte(unsigned char b) {
    switch (b) {
      case 0x07:
        break;
      case 0x09:
        // At least one space is written, then on to the next stop or the line's end: from column 1
        // to 9, or on a 20-column line from 17 to 21. If a wrap was waiting, the first space goes
        // to the new line.
        do {
          Glyph(' ');
        } while (column_ != columns_ + 1 && (column_ - 1) % 8 != 0);
        break;
      case 0x0A:
      case 0x0D:
        LineEnd();
        break;
      case 0x0B:
        row_ = 1;
        column_ = 1;
        break;
      case 0x0C:
        Clear();
        break;
      case 0x1C:  // right
        // From the last column, or the one past it, the cursor goes to the start of the next row,
        // but never onto the last row; there it stays put.
        if (column_ < columns_) {
          ++column_;
        } else if (row_ <= rows_ - 2) {
          ++row_;
          column_ = 1;
        }
        break;
      case 0x1D:  // left
        // A waiting wrap is undone first, from columns_ + 1 to columns_. From column 1 the cursor
        // goes to the end of the row above, except on the first and last rows.
        if (column_ > 1) {
          --column_;
        } else if (row_ >= 2 && row_ <= rows_ - 1) {
          --row_;
          column_ = columns_;
        }
        break;
      case 0x1E:  // up
        // Up and down neither enter nor leave the last row: with 25 rows, up works from rows 2 to
        // 24 and down from 1 to 23.
        if (row_ >= 2 && row_ <= rows_ - 1) --row_;
        break;
      case 0x1F:  // down
        if (row_ <= rows_ - 2) ++row_;
        break;
      default:
        Glyph(static_cast<char>(b));
        break;
    }
  }

  int rows_;
  int columns_;
  std::vector<std::string> cells_;
  int row_ = 1;
  int column_ = 1;
};

// The byte stream of stream mode, written out once more: the fitting rule
// on an 80-column line of the stream, CR and LF each as CR LF.
class ReferenceStream {
 public:
  void WriteText(std::string_view text) {
    // Lines of the stream do not wrap by themselves, so column_ can pass 81. After 90 plain bytes
    // the room left is -10, and even an empty item then starts with a line end.
    if (static_cast<int>(text.size()) > 80 - (column_ - 1) && column_ > 1) EndLine();
    for (char c : text) {
      auto b = static_cast<unsigned char>(c);
      if (b == 0x0A || b == 0x0D) {
        bytes_ += "\r\n";
        column_ = 1;
        continue;
      }
      bytes_ += c;
      if (b == 0x09) {
        // Columns 1 to 8 go to 9, and 9 to 16 go to 17.
        column_ = ((column_ - 1) / 8 + 1) * 8 + 1;
      } else if (b == 0x0B || b == 0x0C) {
        column_ = 1;
      } else {
        // Bytes such as 0x07 and the cursor keys 0x1C to 0x1F also count as one column here,
        // unlike on the screen.
        ++column_;
      }
    }
  }
  void EndLine() {
    bytes_ += "\r\n";
    column_ = 1;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int column_ = 1;
};

// These are the bytes that ReferenceScreen::Byte() does not draw as a single glyph, so the simple
// landing check in WriteItem() cannot apply to them.
bool HasControlBytes(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == 0x07 || (byte >= 0x09 && byte <= 0x0D) || (byte >= 0x1C && byte <= 0x1F))
      return true;
  }
  return false;
}

void WriteItem(TextScreen& screen, const MemoryDisplay& display, std::string_view text) {
  int row = screen.CursorRow();
  int column = screen.CursorColumn();
  screen.WriteText(text);
  if (!screen.IsConsole() || HasControlBytes(text) || text.empty()) return;
  // An item of glyphs that fits in the rest of the line lands where the
  // cursor was, and the cursor follows it.
  if (column - 1 + static_cast<int>(text.size()) > screen.Columns()) return;
  Check(screen.CursorRow() == row);
  Check(screen.CursorColumn() == column + static_cast<int>(text.size()));
  Check(display.Row(row).substr(static_cast<std::size_t>(column - 1), text.size()) == text);
}

void Child(Input& input, MemoryDisplay& display) {
  int what = input.Byte();
  DisplaySize size = display.Size();
  switch (what % 4) {
    case 0:
      // Braced initializers are evaluated left to right, so the row byte is always read before the
      // column byte and an input replays identically.
      display.ChildMovesCursor({1 + input.Byte() % size.rows, 1 + input.Byte() % size.columns});
      break;
    case 1:
      display.ChildWrites(input.Bytes(static_cast<std::size_t>(input.Byte() % 8)));
      break;
    case 2:
      display.ChildResizes({1 + input.Byte() % 40, 1 + input.Byte() % 120});
      break;
    default:
      display.ChildLeavesCursorUnknown();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  DisplaySize display_size{1 + input.Byte() % 40, 1 + input.Byte() % 120};
  // An even byte selects console mode, an odd one stream mode.
  bool console = (input.Byte() & 1) == 0;
  MemoryDisplay display(display_size);
  MemoryByteSink sink;
  TextScreen screen(display, sink, console);
  ReferenceScreen reference(display_size.rows, display_size.columns);
  ReferenceStream reference_stream;
  bool had_child = false;
  screen.Open();
  for (int operations = 0; !input.Empty() && operations < 256; ++operations) {
    switch (input.Byte() % 7) {
      case 0:
        screen.Clear();
        // The stream model is told nothing of a clear, a locate or a flush, so in stream mode the
        // checks below require that these add no bytes to the sink.
        reference.Clear();
        break;
      case 1: {
        // The range -2 to 253 reaches below 1 and beyond the largest display, 40 by 120, so
        // refusals are exercised on both sides.
        int row = input.Byte() - 2;
        int column = input.Byte() - 2;
        int was_row = screen.CursorRow();
        int was_column = screen.CursorColumn();
        // The model decides first whether the position is valid; the screen must then agree, by
        // moving there or by throwing with its cursor unmoved.
        bool accepted = reference.Locate(row, column);
        try {
          screen.Locate(row, column);
          Check(accepted);
          Check(screen.CursorRow() == row && screen.CursorColumn() == column);
        } catch (const RunError& error) {
          Check(!accepted);
          Check(error.kind() == ErrorKind::kIllegalFunctionCall);
          Check(screen.CursorRow() == was_row && screen.CursorColumn() == was_column);
        }
        break;
      }
      case 2:
      case 3: {
        std::string_view text = input.Bytes(static_cast<std::size_t>(input.Byte()));
        WriteItem(screen, display, text);
        reference.WriteText(text);
        reference_stream.WriteText(text);
        break;
      }
      case 4:
        screen.EndLine();
        reference.EndLine();
        reference_stream.EndLine();
        if (console) Check(screen.CursorColumn() == 1);
        break;
      case 5:
        screen.YieldToChild();
        Check(display.InChild() && display.CursorVisible());
        Child(input, display);
        screen.ResumeAfterChild();
        Check(!display.CursorVisible());
        // This must follow ResumeAfterChild(), since the cursor is taken from the screen and not
        // from where the child left it.
        reference.Resync(display, screen.CursorRow(), screen.CursorColumn());
        // The stream model cannot follow that, so the byte comparison is off for the rest of the
        // run.
        had_child = true;  // it may have ended a stream line
        break;
      default:
        screen.Flush();
        break;
    }
    CheckCursor(screen, display);
    // In console mode the cells and the cursor follow the rules exactly.
    if (console) Check(reference.Same(display, screen));
    // In stream mode the bytes follow the stream's rules.
    if (!console && !had_child) Check(sink.bytes() == reference_stream.bytes());
  }
  screen.Close();
  Check(display.Restored() && display.CursorVisible());
  return 0;
}
