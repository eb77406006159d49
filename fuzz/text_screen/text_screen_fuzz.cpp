// The text screen's placement and byte rules over the in-memory display, for
// displays of any size from one cell up: a header of rows, columns and mode,
// then operations (clear, locate, write an item, line end, a child, flush).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "platform/memory_byte_sink.h"
#include "platform/memory_display.h"
#include "screen/text_screen.h"

namespace {

using namespace taviko;

void Check(bool holds) {
  if (!holds) std::abort();
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  int Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string_view Bytes(std::size_t count) {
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
  Check(screen.CursorColumn() >= 1 && screen.CursorColumn() <= screen.Columns() + 1);
  Check(screen.Rows() == display.Size().rows && screen.Columns() == display.Size().columns);
  CellPosition cursor = display.Cursor();
  Check(cursor.row >= 1 && cursor.row <= display.Size().rows);
  Check(cursor.column >= 1 && cursor.column <= display.Size().columns + 1);
}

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
  bool console = (input.Byte() & 1) == 0;
  MemoryDisplay display(display_size);
  MemoryByteSink sink;
  TextScreen screen(display, sink, console);
  screen.Open();
  for (int operations = 0; !input.Empty() && operations < 256; ++operations) {
    switch (input.Byte() % 7) {
      case 0:
        screen.Clear();
        break;
      case 1: {
        int row = input.Byte() - 2;
        int column = input.Byte() - 2;
        int was_row = screen.CursorRow();
        int was_column = screen.CursorColumn();
        try {
          screen.Locate(row, column);
          Check(screen.CursorRow() == row && screen.CursorColumn() == column);
        } catch (const RunError& error) {
          Check(error.kind() == ErrorKind::kIllegalFunctionCall);
          Check(screen.CursorRow() == was_row && screen.CursorColumn() == was_column);
        }
        break;
      }
      case 2:
      case 3:
        WriteItem(screen, display, input.Bytes(static_cast<std::size_t>(input.Byte())));
        break;
      case 4:
        screen.EndLine();
        if (console) Check(screen.CursorColumn() == 1);
        break;
      case 5:
        screen.YieldToChild();
        Check(display.InChild() && display.CursorVisible());
        Child(input, display);
        screen.ResumeAfterChild();
        Check(!display.CursorVisible());
        break;
      default:
        screen.Flush();
        break;
    }
    CheckCursor(screen, display);
  }
  screen.Close();
  Check(display.Restored() && display.CursorVisible());
  return 0;
}
