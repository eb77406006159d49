/*
 * Exercises the screen against a display and a byte sink held in memory, so tests can compare
 * cells, cursor positions and sent bytes. Console fixtures differ in the display size: the default
 * one, a larger one and a single row. The stream fixture checks that text goes to the sink and
 * that the line-fitting rule follows the stream's own column. Child commands are imitated by calls
 * on the display between YieldToChild and ResumeAfterChild. Expected positions are row first and
 * 1-based, and column 81 on an 80-column display means that the row is full and the wrap still
 * pending.
 */
#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_error.h"
#include "platform/utf8_stream.h"
#include "testing/memory_byte_sink.h"
#include "testing/memory_display.h"

namespace taviko {
namespace {

struct Position {
  int row;
  int column;
  bool operator==(const Position&) const = default;
};

// Lets failed comparisons and traces show a position as (row,column).
std::ostream& operator<<(std::ostream& out, const Position& p) {
  return out << "(" << p.row << "," << p.column << ")";
}

class ConsoleScreenTest : public ::testing::Test {
 protected:
  // The display and the sink are declared ahead of the screen, so they exist when it takes its
  // references. Derived fixtures pass another size.
  explicit ConsoleScreenTest(DisplaySize size = {})
      : display_(size), screen_(display_, sink_, true) {
    screen_.Open();
  }
  Position Cursor() const { return {screen_.CursorRow(), screen_.CursorColumn()}; }
  // Writes a marker on every row, so scrolling shows.
  void NumberRows() {
    // The markers go straight to the display, so the screen's own cursor and pending run are not
    // touched.
    for (int row = 1; row <= 25; ++row) display_.PutCells(row, 1, "row" + std::to_string(row));
  }
  std::string RowStart(int row, std::size_t length) const {
    return display_.Row(row).substr(0, length);
  }

  MemoryDisplay display_;
  MemoryByteSink sink_;
  TextScreen screen_;
};

TEST_F(ConsoleScreenTest, FittingRuleDecidesWhereAnItemStarts) {
  struct Case {
    int column;      // where the cursor stands before the item
    int length;      // the item's length
    Position first;  // where its first byte lands
    Position after;  // the cursor afterwards
  };
  // The last case splits 200 bytes into 80 + 80 + 40, which ends on row 7 with the cursor at
  // column 41.
  const Case cases[] = {
      {1, 80, {5, 1}, {5, 81}},    // fills the row, pending wrap
      {1, 100, {5, 1}, {6, 21}},   // no line end first, wraps after column 80
      {77, 5, {6, 1}, {6, 6}},     // does not fit in 4 columns: next row
      {77, 4, {5, 77}, {5, 81}},   // fits exactly
      {41, 40, {5, 41}, {5, 81}},  // fits exactly
      {41, 41, {6, 1}, {6, 42}},   // one too many
      {1, 200, {5, 1}, {7, 41}},   // from column 1 it just wraps
  };
  // The leading A shows where the item began; the cleared screen keeps one case from passing on
  // cells left by another.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "+" + std::to_string(c.length));
    screen_.Clear();
    screen_.Locate(5, c.column);
    std::string item(static_cast<std::size_t>(c.length), 'x');
    item[0] = 'A';
    screen_.WriteText(item);
    EXPECT_EQ(display_.Cell(c.first.row, c.first.column), 'A');
    EXPECT_EQ(Cursor(), c.after);
  }
}

TEST_F(ConsoleScreenTest, PendingWrapPosition) {
  screen_.Locate(3, 1);
  screen_.WriteText(std::string(80, 'a'));
  EXPECT_EQ(Cursor(), (Position{3, 81}));
  screen_.WriteText("");
  EXPECT_EQ(Cursor(), (Position{3, 81})) << "an empty item changes nothing";
  // The full row has not wrapped yet, so the line end moves from row 3 to row 4; an early wrap
  // would have made it row 5.
  screen_.EndLine();
  EXPECT_EQ(Cursor(), (Position{4, 1})) << "no blank row after a full line";

  screen_.Locate(7, 80);
  screen_.WriteText("b");
  EXPECT_EQ(Cursor(), (Position{7, 81}));
  // No room is left at column 81, so the line end comes from the fitting rule before the glyph is
  // handled.
  screen_.WriteText("c");
  EXPECT_EQ(display_.Cell(8, 1), 'c') << "every non-empty item starts on the next line";
  EXPECT_EQ(Cursor(), (Position{8, 2}));
}

TEST_F(ConsoleScreenTest, LineEndScrollsRowsOneTo24AndNeverRow25) {
  NumberRows();
  screen_.Locate(23, 5);
  screen_.EndLine();
  EXPECT_EQ(Cursor(), (Position{24, 1}));
  EXPECT_EQ(RowStart(1, 4), "row1") << "no scroll from row 23";

  // The cursor is now on the last scrolling row, so the text moves up by one: row 1 shows the old
  // row 2 and row 24 becomes blank.
  screen_.EndLine();
  EXPECT_EQ(Cursor(), (Position{24, 1}));
  EXPECT_EQ(RowStart(1, 4), "row2");
  EXPECT_EQ(RowStart(23, 5), "row24");
  EXPECT_EQ(display_.Row(24), std::string(80, ' '));
  EXPECT_EQ(RowStart(25, 5), "row25");

  // Row 25 lies below the scrolling region. Its line end first brings the cursor back to row 24
  // and then scrolls, while the text of row 25 stays.
  screen_.Locate(25, 10);
  screen_.EndLine();
  EXPECT_EQ(Cursor(), (Position{24, 1}));
  EXPECT_EQ(RowStart(1, 4), "row3");
  EXPECT_EQ(RowStart(25, 5), "row25");
}

TEST_F(ConsoleScreenTest, WrappingOnRow25ContinuesOnRow24) {
  NumberRows();
  screen_.Locate(25, 79);
  // Two bytes fill columns 79 and 80 exactly, so the scroll is put off until the next item
  // arrives.
  screen_.WriteText("ab");
  screen_.WriteText("c");
  EXPECT_EQ(display_.Row(25).substr(78), "ab");
  EXPECT_EQ(display_.Cell(24, 1), 'c');
  EXPECT_EQ(RowStart(23, 5), "row24") << "rows 1 to 24 scrolled";
  EXPECT_EQ(Cursor(), (Position{24, 2}));
}

TEST_F(ConsoleScreenTest, TabWritesBlanksToTheNextStop) {
  struct Case {
    int column;
    int blanks;
  };
  // The column plus the blanks gives the cursor afterwards: 1 + 8 = 9 from the first column, and
  // 73 + 8 = 81, the pending-wrap position, from the last stop.
  for (Case c : {Case{1, 8}, Case{8, 1}, Case{9, 8}, Case{73, 8}, Case{80, 1}}) {
    SCOPED_TRACE(c.column);
    screen_.Clear();
    // The dots tell blanks that the tab wrote apart from cells it left alone.
    display_.PutCells(2, 1, std::string(80, '.'));
    screen_.Locate(2, c.column);
    screen_.WriteText("\t");
    EXPECT_EQ(Cursor(), (Position{2, c.column + c.blanks}));
    EXPECT_EQ(display_.Row(2).substr(static_cast<std::size_t>(c.column - 1),
                                     static_cast<std::size_t>(c.blanks)),
              std::string(static_cast<std::size_t>(c.blanks), ' '));
  }
  // The tab is a new item on a full row, so it starts on row 3 and its eight blanks end at column
  // 9.
  screen_.Locate(2, 80);
  screen_.WriteText("x");
  screen_.WriteText("\t");
  EXPECT_EQ(Cursor(), (Position{3, 9})) << "a tab at the pending-wrap position";
}

TEST_F(ConsoleScreenTest, ControlBytesMoveTheCursor) {
  struct Case {
    Position from;
    char byte;
    Position to;
  };
  // The cases at the edges show the limits: right and down stop on row 24, left and up stop on row
  // 1, and from row 25 neither up, down nor a move across the side edge leaves the row.
  const Case cases[] = {
      {{5, 10}, '\x1C', {5, 11}},   {{5, 80}, '\x1C', {6, 1}},    {{23, 80}, '\x1C', {24, 1}},
      {{24, 80}, '\x1C', {24, 80}}, {{25, 80}, '\x1C', {25, 80}}, {{5, 10}, '\x1D', {5, 9}},
      {{5, 1}, '\x1D', {4, 80}},    {{1, 1}, '\x1D', {1, 1}},     {{25, 1}, '\x1D', {25, 1}},
      {{2, 7}, '\x1E', {1, 7}},     {{1, 7}, '\x1E', {1, 7}},     {{25, 7}, '\x1E', {25, 7}},
      {{23, 7}, '\x1F', {24, 7}},   {{24, 7}, '\x1F', {24, 7}},   {{25, 7}, '\x1F', {25, 7}},
      {{9, 9}, '\x0B', {1, 1}},     {{9, 9}, '\r', {10, 1}},      {{9, 9}, '\n', {10, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " byte " << int(c.byte));
    screen_.Locate(c.from.row, c.from.column);
    // A single byte still fits at column 80, so no line end comes first and the move seen is that
    // of the control byte alone.
    screen_.WriteText(std::string(1, c.byte));
    EXPECT_EQ(Cursor(), c.to);
  }
  screen_.Locate(5, 1);
  // Here the control byte belongs to the same item as the 80 glyphs, so the fitting rule does not
  // step in and the byte meets column 81 directly.
  screen_.WriteText(std::string(80, 'z') + "\x1C");
  EXPECT_EQ(Cursor(), (Position{6, 1})) << "right from the pending-wrap position";
  screen_.Locate(5, 1);
  screen_.WriteText(std::string(80, 'z') + "\x1D");
  EXPECT_EQ(Cursor(), (Position{5, 80})) << "left from the pending-wrap position";
  screen_.Locate(5, 80);
  screen_.WriteText("z");
  // Sent as an item of its own, the byte is preceded by a line end to row 6, column 1, and then
  // moves right to column 2.
  screen_.WriteText("\x1C");
  EXPECT_EQ(Cursor(), (Position{6, 2})) << "a new item at the pending-wrap position starts a line";
}

TEST_F(ConsoleScreenTest, BellAndHomeWriteNothing) {
  display_.PutCells(1, 1, "keep");
  screen_.Locate(4, 4);
  // The literal is split because a hex escape takes in all hex digits that follow, and b and c are
  // such digits.
  screen_.WriteText(
      "a\x07"
      "b\x0B"
      "c");
  EXPECT_EQ(display_.Bells(), 1);
  EXPECT_EQ(RowStart(4, 5), "   ab");
  // The c lands on the k of "keep", and the rest of the word stays.
  EXPECT_EQ(RowStart(1, 4), "ceep") << "home blanks nothing";
  EXPECT_EQ(Cursor(), (Position{1, 2}));
}

TEST_F(ConsoleScreenTest, FormFeedClearsAndContinuesAtTheTop) {
  NumberRows();
  screen_.Locate(10, 10);
  // The bytes before the form feed are drawn and then wiped with the rest, so just "cd" remains,
  // from row 1, column 1.
  screen_.WriteText(
      "ab\x0C"
      "cd");
  EXPECT_EQ(RowStart(1, 3), "cd ");
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(display_.Row(row), std::string(80, ' '));
  EXPECT_EQ(Cursor(), (Position{1, 3}));
}

TEST_F(ConsoleScreenTest, OtherLowBytesAndHighBytesAreGlyphs) {
  // Built from a list of characters because a string literal would end at the zero byte, which has
  // to count as a glyph too.
  std::string glyphs = {'\x00', '\x01', '\x06', '\x08', '\x0E', '\x1B', '\x7F', '\x80', '\xFF'};
  screen_.Locate(2, 1);
  screen_.WriteText(glyphs);
  EXPECT_EQ(RowStart(2, glyphs.size()), glyphs);
  EXPECT_EQ(Cursor(), (Position{2, 1 + static_cast<int>(glyphs.size())}));
}

TEST_F(ConsoleScreenTest, PrintableRunsGoToTheDisplayAsOneBlockPerRow) {
  screen_.Locate(1, 1);
  // Differences are compared, so calls made before this point do not matter.
  int before = display_.PutCallCount();
  screen_.WriteText(std::string(80, 'x'));
  EXPECT_EQ(display_.PutCallCount() - before, 1);
  before = display_.PutCallCount();
  // The row is full, so this item begins with a line end; no run is pending then, and that line
  // end adds no block.
  screen_.WriteText(std::string(100, 'y'));  // 80 on one row, 20 on the next
  EXPECT_EQ(display_.PutCallCount() - before, 2);
  before = display_.PutCallCount();
  // The bell puts out the run before it, so the four letters arrive as two blocks although they
  // stand side by side.
  screen_.WriteText(
      "ab\x07"
      "cd");
  EXPECT_EQ(display_.PutCallCount() - before, 2);
}

TEST_F(ConsoleScreenTest, ClearBlanksEveryRowAndHomesTheCursor) {
  NumberRows();
  screen_.Locate(12, 34);
  screen_.Clear();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(display_.Row(row), std::string(80, ' '));
  EXPECT_EQ(Cursor(), (Position{1, 1}));
}

TEST_F(ConsoleScreenTest, LocateOutOfRangeRaisesAndKeepsTheCursor) {
  screen_.Locate(25, 1);
  EXPECT_EQ(Cursor(), (Position{25, 1}));
  screen_.Locate(25, 80);
  // A position away from the edges, so a cursor that was clamped or partly moved by a refused call
  // would show below.
  screen_.Locate(7, 9);
  for (Position bad : {Position{0, 1}, Position{26, 1}, Position{1, 0}, Position{1, 81},
                       Position{-3, 5}, Position{5, -1}}) {
    SCOPED_TRACE(testing::Message() << bad);
    // Caught by hand so that the kind of the error can be checked as well.
    try {
      screen_.Locate(bad.row, bad.column);
      ADD_FAILURE() << "accepted";
    } catch (const RunError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::kIllegalFunctionCall);
    }
    EXPECT_EQ(Cursor(), (Position{7, 9}));
  }
}

TEST_F(ConsoleScreenTest, DisplayCursorFollowsHiddenUntilClose) {
  EXPECT_FALSE(display_.CursorVisible());
  screen_.Locate(3, 4);
  // The display's cursor is placed after the item, hidden as it is: three glyphs from column 4
  // leave it at column 7.
  screen_.WriteText("abc");
  EXPECT_EQ(display_.Cursor().row, 3);
  EXPECT_EQ(display_.Cursor().column, 7);
  EXPECT_FALSE(display_.CursorVisible());
  screen_.Locate(21, 1);
  screen_.Close();
  EXPECT_TRUE(display_.Restored());
  EXPECT_TRUE(display_.CursorVisible());
  EXPECT_EQ(display_.Cursor().row, 21);
  EXPECT_EQ(display_.Cursor().column, 1);
  EXPECT_EQ(sink_.bytes(), "") << "nothing goes to standard output in console mode";
}

TEST_F(ConsoleScreenTest, ChildHandOverTakesTheChildsCursor) {
  screen_.Locate(15, 1);
  screen_.YieldToChild();
  EXPECT_TRUE(display_.InChild());
  EXPECT_TRUE(display_.CursorVisible());
  EXPECT_EQ(display_.Cursor().row, 15);
  EXPECT_GT(sink_.flushes(), 0);
  display_.ChildWrites("1 file(s) copied");
  // The child ends on row 16, not the last row, so its position is taken over as it is and nothing
  // scrolls.
  display_.ChildMovesCursor({16, 1});
  screen_.ResumeAfterChild();
  EXPECT_FALSE(display_.InChild());
  EXPECT_FALSE(display_.CursorVisible());
  EXPECT_EQ(Cursor(), (Position{16, 1}));
  EXPECT_EQ(RowStart(15, 16), "1 file(s) copied") << "the child's text stays";
}

TEST_F(ConsoleScreenTest, ChildLeavingTheCursorOnRow25ScrollsRows1To24) {
  NumberRows();
  screen_.Locate(19, 1);
  screen_.YieldToChild();
  // Row 25 is the last row, so a line end follows: the column 30 is dropped, rows 1 to 24 scroll
  // and the cursor goes to row 24, column 1.
  display_.ChildMovesCursor({25, 30});
  screen_.ResumeAfterChild();
  EXPECT_EQ(Cursor(), (Position{24, 1}));
  EXPECT_EQ(RowStart(1, 4), "row2");
  EXPECT_EQ(RowStart(25, 5), "row25");
}

TEST_F(ConsoleScreenTest, ChildWithUnknownCursorKeepsTheLastPosition) {
  screen_.Locate(17, 5);
  screen_.YieldToChild();
  // With no position reported, the screen keeps the one it had before the hand-over; row 17 is not
  // the last, so no line end follows.
  display_.ChildLeavesCursorUnknown();
  screen_.ResumeAfterChild();
  EXPECT_EQ(Cursor(), (Position{17, 5}));
}

TEST_F(ConsoleScreenTest, ChildChangingModeOrSizeBlanksAndHomes) {
  // A mark that must be gone after the mode change, which shows that the old screen is not kept.
  display_.PutCells(3, 1, "frame");
  screen_.Locate(17, 5);
  screen_.YieldToChild();
  display_.ChildChangesMode();
  screen_.ResumeAfterChild();
  EXPECT_EQ(display_.ResetCount(), 1);
  EXPECT_EQ(display_.Row(3), std::string(80, ' '));
  EXPECT_EQ(Cursor(), (Position{1, 1}));

  screen_.YieldToChild();
  // A new size takes the same path as a new mode, and the model then has 40 rows of 100 columns;
  // under the old size the Locate below would raise.
  display_.ChildResizes({40, 100});
  screen_.ResumeAfterChild();
  EXPECT_EQ(screen_.Rows(), 40);
  EXPECT_EQ(screen_.Columns(), 100);
  screen_.Locate(40, 100);  // the new size is the model's
  screen_.WriteText("x");
  EXPECT_EQ(display_.Cell(40, 100), 'x');
}

class WideConsoleScreenTest : public ConsoleScreenTest {
 protected:
  // Rows come first: 30 rows of 100 columns.
  WideConsoleScreenTest() : ConsoleScreenTest({30, 100}) {}
};

TEST_F(WideConsoleScreenTest, TheDisplaysOwnSizeStandsFor80By25) {
  for (int row = 1; row <= 30; ++row) display_.PutCells(row, 1, "row" + std::to_string(row));
  // From column 21 the room is 100 - 20 = 80, so the item fits exactly; a limit fixed at 80
  // columns would have moved it to row 2.
  screen_.Locate(1, 21);
  screen_.WriteText(std::string(80, 'x'));
  EXPECT_EQ(Cursor(), (Position{1, 101})) << "80 bytes fit in 100 columns from column 21";
  // The scrolling region is now rows 1 to 29, so the line end scrolls these and leaves the cursor
  // on row 29.
  screen_.Locate(30, 1);
  screen_.EndLine();
  EXPECT_EQ(Cursor(), (Position{29, 1}));
  EXPECT_EQ(RowStart(30, 5), "row30") << "the last row is outside the scrolling region";
  EXPECT_EQ(RowStart(28, 5), "row29");
  EXPECT_THROW(screen_.Locate(31, 1), RunError);
  EXPECT_THROW(screen_.Locate(1, 101), RunError);
}

class OneRowScreenTest : public ConsoleScreenTest {
 protected:
  OneRowScreenTest() : ConsoleScreenTest({1, 10}) {}
};

TEST_F(OneRowScreenTest, TheOneRowIsItsOwnScrollingRegion) {
  EXPECT_EQ(screen_.Rows(), 1);
  screen_.WriteText("abc");
  screen_.EndLine();
  EXPECT_EQ(Cursor(), (Position{1, 1}));
  EXPECT_EQ(RowStart(1, 3), "   ") << "the line end scrolled the row away";
  // Ten bytes fill the row; the eleventh wraps, which scrolls the row away, so x and y stand in
  // its first two columns.
  screen_.WriteText("0123456789xy");
  EXPECT_EQ(RowStart(1, 2), "xy") << "wrapping stays on the one row";
  // Right and left cancel out, up and down have nowhere to go, and the line feed returns the
  // cursor to column 1.
  screen_.WriteText("\x1C\x1D\x1E\x1F\n");
  EXPECT_EQ(Cursor(), (Position{1, 1}));
  EXPECT_THROW(screen_.Locate(2, 1), RunError);
  // Row 1 is also the last row here, so resuming adds a line end whichever column the child
  // leaves.
  display_.ChildMovesCursor({1, 4});
  screen_.YieldToChild();
  screen_.ResumeAfterChild();
  EXPECT_EQ(Cursor(), (Position{1, 1})) << "a child ending on the last row gets a line end";
}

class StreamScreenTest : public ::testing::Test {
 protected:
  StreamScreenTest() : screen_(display_, sink_, false) { screen_.Open(); }

  MemoryDisplay display_;
  MemoryByteSink sink_;
  TextScreen screen_;
};

TEST_F(StreamScreenTest, BytesGoOutUnchangedExceptLineBreaks) {
  // LF and CR alone each become CR LF. The bell, cursor-right and home bytes pass through as they
  // are, although they act on the cursor in console mode.
  screen_.WriteText("a\nb\rc\x07\x1C\x0B\xB3\xFF");
  screen_.EndLine();
  EXPECT_EQ(sink_.bytes(), "a\r\nb\r\nc\x07\x1C\x0B\xB3\xFF\r\n");
  EXPECT_EQ(display_.PutCallCount(), 0) << "nothing goes to the display";
}

TEST_F(StreamScreenTest, ClearAndLocateSendNothing) {
  screen_.Clear();
  screen_.WriteText("first");
  // The move changes the model but not the stream column, so "second" follows "first" with no line
  // end between them.
  screen_.Locate(10, 1);
  screen_.WriteText("second");
  EXPECT_EQ(sink_.bytes(), "firstsecond");
  // The range check comes before the mode matters, so a row outside the display raises in stream
  // mode as well.
  EXPECT_THROW(screen_.Locate(26, 1), RunError);
}

TEST_F(StreamScreenTest, FittingRuleFollowsTheStreamColumn) {
  struct Case {
    std::string before;  // what has been sent on the line
    std::size_t length;  // the next item's length
    bool line_end;       // whether CR LF comes first
  };
  // After a tab the column is 9 and the room 80 - 8 = 72, so 72 bytes fit and 73 do not. After
  // "ab", a tab and "c" it is column 10 with room for 71. An item from column 1 is sent whole,
  // even at 100 bytes.
  const std::vector<Case> cases = {
      {"", 100, false},
      {std::string(76, 'a'), 4, false},
      {std::string(76, 'a'), 5, true},
      {std::string(80, 'a'), 1, true},
      {std::string(80, 'a'), 0, false},
      {"\t", 72, false},  // column 9
      {"\t", 73, true},
      {"ab\tc", 70, false},  // column 10
      {"ab\tc", 71, false},
      {"ab\tc", 72, true},
      {std::string(70, 'a') + "\r", 80, false},
      {std::string(70, 'a') + "\x0C", 80, false},
      {std::string(70, 'a') + "\x0B", 80, false},
      {std::string(70, 'a') + "\x07", 10, true},  // a bell counts as a column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.before) + " + " + std::to_string(c.length));
    // Returns the stream column to 1, so the text before the item is measured from a fresh line;
    // the sink is cleared afterwards, and just the item and a line end ahead of it remain.
    screen_.EndLine();
    screen_.WriteText(c.before);
    sink_.Clear();
    std::string item(c.length, 'x');
    screen_.WriteText(item);
    EXPECT_EQ(sink_.bytes(), (c.line_end ? "\r\n" : "") + item);
  }
}

TEST_F(StreamScreenTest, ChildHandOverFlushesAndALastRowCursorEndsTheStreamLine) {
  screen_.WriteText("before");
  screen_.Locate(15, 1);
  screen_.YieldToChild();
  EXPECT_EQ(sink_.flushes(), 1);
  // Row 16 is not the last row, so the model takes the position and the stream gets nothing.
  display_.ChildMovesCursor({16, 1});
  screen_.ResumeAfterChild();
  EXPECT_EQ(screen_.CursorRow(), 16);
  EXPECT_EQ(sink_.bytes(), "before");

  screen_.YieldToChild();
  // Now the cursor is on the last row, and the line end goes to the stream instead of scrolling
  // the display.
  display_.ChildMovesCursor({25, 1});
  screen_.ResumeAfterChild();
  EXPECT_EQ(sink_.bytes(), "before\r\n");
  // The line end set the stream column back to 1, so 80 bytes fit. Had it stayed at 7 after
  // "before", the room would be 74 and a second CR LF would come first.
  screen_.WriteText(std::string(80, 'x'));
  EXPECT_EQ(sink_.bytes(), "before\r\n" + std::string(80, 'x')) << "the stream column restarted";
  screen_.Close();
  EXPECT_TRUE(display_.Restored());
}

// With a UTF-8 stream the fitting rule still counts one column per code
// page 437 byte, not per byte of its UTF-8 form.
TEST(Utf8StreamScreenTest, ColumnsCountCodePageBytes) {
  MemoryDisplay display;
  auto memory = std::make_unique<MemoryByteSink>();
  // The reference is taken before the move, since `memory` is given up to the converting sink and
  // the test still has to read its bytes.
  MemoryByteSink& seen = *memory;
  std::unique_ptr<ByteSink> sink = Cp437ToUtf8Sink(std::move(memory));
  TextScreen screen(display, *sink, false);
  screen.Open();
  // 78 + 2 = 80 columns fill the line, so the third item needs a line end. In UTF-8 these glyphs
  // take three bytes each, and counting those would break the line before the second item.
  screen.WriteText(std::string(78, '\xC4'));
  screen.WriteText("\xB3\xB3");
  screen.WriteText("\xB3");
  std::string expected;
  for (int i = 0; i < 78; ++i) expected += "\u2500";
  // The converting sink turns the CR LF of the line end into a single line feed.
  expected += "\u2502\u2502\n\u2502";
  EXPECT_EQ(seen.bytes(), expected);
}

}  // namespace
}  // namespace taviko
