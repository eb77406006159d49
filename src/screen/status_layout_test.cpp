/*
 * Checks the status table cell by cell on a display held in memory, and once as the bytes sent to
 * a stream. The fixture opens a console screen, draws the frame and fills it from a configuration
 * that the tests vary slot by slot. The expected rows depend on the order of writing: extension
 * and count for all slots, then the chosen numbers, with later text covering earlier text. Several
 * tests use values too long for their cells to pin down exactly what covers what.
 */
#include "screen/status_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/byte_sink.h"
#include "screen/text_screen.h"
#include "testing/memory_byte_sink.h"
#include "testing/memory_display.h"

namespace taviko {
namespace {

// The five slots mix upper and lower case, zero, a fraction and negative numbers, so the expected
// rows show both the upper-casing and the blank that stands where a minus sign would.
RunConfig WorkedExample() {
  RunConfig config;
  config.base_path = "C:\\ART\\LOGO";
  const struct {
    const char* extension;
    float count;
    float chosen;
  } slots[] = {{"GIF", 3.0f, 3.0f},
               {"ans", 5.0f, 2.0f},
               {"TXT", 0.0f, 0.0f},
               {"N/A", 2.5f, 3.0f},
               {"BMP", -3.0f, -1.0f}};
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    config.slots[i].extension = slots[i].extension;
    config.slots[i].available_count = slots[i].count;
    config.slots[i].chosen_number = slots[i].chosen;
  }
  return config;
}

// The frame and the filled table on a console-mode screen over memory.
class FillStatusTableConsoleTest : public ::testing::Test {
 protected:
  void Show(const RunConfig& config) {
    screen_.Open();
    DrawStatusFrame(screen_);
    FillStatusTable(screen_, config);
  }
  std::string Row(int row) const { return display_.Row(row); }
  // Columns first..last of a row.
  std::string Cells(int row, int first, int last) const {
    return display_.Row(row).substr(static_cast<std::size_t>(first - 1),
                                    static_cast<std::size_t>(last - first + 1));
  }

  // The screen keeps references to the display and the sink, so both are declared before it and
  // outlive it.
  MemoryDisplay display_;
  MemoryByteSink stream_;
  TextScreen screen_{display_, stream_, true};
};

const std::string kBar = "\xB3";
const std::string kTableBottom =
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xD9";

std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

TEST_F(FillStatusTableConsoleTest, WorkedExample) {
  const RunConfig config = WorkedExample();
  Show(config);
  const std::string rows[] = {
      kBar + " GIF " + kBar + " 3     " + kBar + " 3      " + kBar,
      kBar + " ANS " + kBar + " 5     " + kBar + " 2      " + kBar,
      kBar + " TXT " + kBar + " 0     " + kBar + " 0      " + kBar,
      kBar + " N/A " + kBar + " 2.5   " + kBar + " 3      " + kBar,
      kBar + " BMP " + kBar + "-3     " + kBar + "-1      " + kBar,
  };
  // The table is 24 columns wide, so the other 56 of the 80 must stay blank.
  for (int k = 1; k <= kSlotCount; ++k)
    EXPECT_EQ(Row(6 + k), rows[k - 1] + Blanks(56)) << "row " << 6 + k;
  EXPECT_EQ(Cells(12, 1, 24), kTableBottom);
  // After the last EndLine of the chosen numbers.
  EXPECT_EQ(screen_.CursorRow(), 12);
  EXPECT_EQ(screen_.CursorColumn(), 1);
  EXPECT_EQ(config.slots[1].extension, "ans");
}

TEST(FillStatusTableTest, WorkedExampleInTheStream) {
  MemoryDisplay display;
  // The bytes of the frame are captured on their own first, so the expectation below spells out
  // just what filling adds.
  MemoryByteSink frame_only;
  {
    TextScreen screen(display, frame_only, false);
    screen.Open();
    DrawStatusFrame(screen);
  }
  MemoryByteSink stream;
  TextScreen screen(display, stream, false);
  screen.Open();
  DrawStatusFrame(screen);
  FillStatusTable(screen, WorkedExample());
  // Locate sends nothing here, so extension and count run together: BMP and -3 touch because a
  // negative number has no leading blank.
  EXPECT_EQ(stream.bytes(), frame_only.bytes() +
                                "GIF 3 \r\nANS 5 \r\nTXT 0 \r\nN/A 2.5 \r\nBMP-3 \r\n"
                                " 3 \r\n 2 \r\n 0 \r\n 3 \r\n-1 \r\n");
}

TEST_F(FillStatusTableConsoleTest, ExtensionLengths) {
  RunConfig config = WorkedExample();
  config.slots[0].extension = "";
  config.slots[1].extension = "abcd";
  config.slots[2].extension = "abcdefghij";
  config.slots[3].extension = "n/\xA6";
  config.slots[4].extension = "\xA4x";
  Show(config);
  EXPECT_EQ(Cells(7, 1, 24), kBar + "     " + kBar + " 3     " + kBar + " 3      " + kBar);
  EXPECT_EQ(Cells(8, 1, 24), kBar + " ABCD" + kBar + " 5     " + kBar + " 2      " + kBar);
  // The extension covers the border; the count and the chosen number cover it.
  EXPECT_EQ(Cells(9, 1, 24), kBar + " ABCDE 0 IJ  " + kBar + " 0      " + kBar);
  EXPECT_EQ(Cells(10, 1, 24), kBar + " N/A " + kBar + " 2.5   " + kBar + " 3      " + kBar);
  EXPECT_EQ(Cells(11, 1, 24), kBar + " \xA5X  " + kBar + "-3     " + kBar + "-1      " + kBar);
}

TEST_F(FillStatusTableConsoleTest, FieldFormsThatCoverBorders) {
  RunConfig config = WorkedExample();
  config.slots[0].available_count = 1000000.0f;
  config.slots[0].chosen_number = 999999.0f;
  // Eight digits are more than the form keeps, so this becomes 1E+07, which with its two blanks
  // fills the seven columns exactly.
  config.slots[1].available_count = 10000000.0f;
  config.slots[1].chosen_number = 7641413.0f;
  // This becomes -1.234568E+07 in columns 8 to 20; the chosen number then starts at column 16, so
  // eight characters of it remain.
  config.slots[2].available_count = -12345678.0f;
  config.slots[2].chosen_number = -1.234567e7f;
  Show(config);
  EXPECT_EQ(Cells(7, 1, 26), kBar + " GIF " + kBar + " 1000000 999999 " + kBar + "  ");
  EXPECT_EQ(Cells(8, 1, 26), kBar + " ANS " + kBar + " 1E+07 " + kBar + " 7641413   ");
  EXPECT_EQ(Cells(9, 1, 31), kBar + " TXT " + kBar + "-1.23456-1.234567E+07 " + Blanks(2));
}

TEST_F(FillStatusTableConsoleTest, LongExtensionsWrapOntoLaterRows) {
  RunConfig config = WorkedExample();
  std::string long_one;
  // From column 3 there is room for 78 bytes, so 79 is the shortest extension that moves to the
  // next row.
  for (int i = 0; i < 79; ++i) long_one += static_cast<char>('A' + i % 26);
  config.slots[0].extension = long_one;
  std::string longer(200, 'Q');
  config.slots[4].extension = longer;
  Show(config);

  // Slot 1: the count stays on row 7; the extension went to row 8 from column 1.
  EXPECT_EQ(Cells(7, 1, 24), kBar + "     " + kBar + " 3     " + kBar + " 3      " + kBar);
  // Slot 2 is written later over the long text, at columns 3, 8 and 16, which are offsets 2, 7 and
  // 15 here.
  std::string row8 = long_one + " ";
  row8.replace(2, 3, "ANS");
  row8.replace(7, 3, " 5 ");
  row8.replace(15, 3, " 2 ");
  EXPECT_EQ(Row(8), row8);
  // Slot 5: rows 12, 13 and 40 columns of row 14.
  EXPECT_EQ(Cells(11, 1, 24), kBar + "     " + kBar + "-3     " + kBar + "-1      " + kBar);
  EXPECT_EQ(Row(12), std::string(80, 'Q'));
  EXPECT_EQ(Row(13), std::string(80, 'Q'));
  EXPECT_EQ(Row(14), std::string(40, 'Q') + Blanks(40));
}

TEST_F(FillStatusTableConsoleTest, FormFeedInAnExtensionBlanksTheScreen) {
  RunConfig config = WorkedExample();
  // The form feed clears the screen in the middle of the first pass: the extensions and counts of
  // slots 1 and 2 are lost, while their chosen numbers come in the second pass and still appear.
  config.slots[2].extension = "\x0C";
  Show(config);
  EXPECT_EQ(Row(1), Blanks(80));
  EXPECT_EQ(Row(12), Blanks(80));
  // The count of slot 3 and everything after it land on the blank screen.
  EXPECT_EQ(Cells(7, 1, 24), Blanks(15) + " 3      " + " ");
  EXPECT_EQ(Cells(9, 1, 24), Blanks(7) + " 0 " + Blanks(5) + " 0      " + " ");
  EXPECT_EQ(Cells(10, 1, 24), "  N/A   2.5   " + Blanks(1) + " 3      " + " ");
  EXPECT_EQ(Cells(11, 1, 24), "  BMP  -3     " + Blanks(1) + "-1      " + " ");
}

}  // namespace
}  // namespace taviko
