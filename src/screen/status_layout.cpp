/*
 * Builds the lines of a fixed frame at compile time, draws them, and then overwrites the table
 * cells with the slots of a configuration. DrawStatusFrame has to run first: it clears the screen,
 * and FillStatusTable places its text by row and column over the lines already there. The two
 * agree through the layout constants: six lines stand above the slots, so slot 1 is on row 7.
 */
#include "screen/status_layout.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "base/number_text.h"
#include "base/upper_case.h"

namespace taviko {
namespace {

// Code page 437 box-drawing bytes.
constexpr char kDownRight = '\xDA';
constexpr char kDownLeft = '\xBF';
constexpr char kUpRight = '\xC0';
constexpr char kUpLeft = '\xD9';
constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';
constexpr char kDownHorizontal = '\xC2';
constexpr char kUpHorizontal = '\xC1';
constexpr char kVerticalRight = '\xC3';
constexpr char kVerticalLeft = '\xB4';
constexpr char kCross = '\xC5';
constexpr char kShade = '\xB1';

// A line of the frame, put together when the program is compiled.
template <std::size_t N>
struct FrameLine {
  char text[N] = {};
  constexpr std::string_view View() const { return {text, N}; }
};

// The rule of the title box: `left`, 34 horizontals, `right`.
constexpr FrameLine<36> BoxRule(char left, char right) {
  FrameLine<36> line;
  line.text[0] = left;
  for (std::size_t i = 1; i < 35; ++i) line.text[i] = kHorizontal;
  line.text[35] = right;
  return line;
}

// A table line: `left`, then for each cell width its fill and a joint
// (`middle` between cells, `right` after the last).
constexpr FrameLine<24> TableLine(char left, char fill, char middle, char right) {
  // Joints and widths give 1 + 5 + 1 + 7 + 1 + 8 + 1 = 24 bytes, with the joints in columns 1, 7,
  // 15 and 24. New widths need the array size and the column constants to follow.
  const std::size_t widths[] = {5, 7, 8};
  FrameLine<24> line;
  std::size_t at = 0;
  line.text[at++] = left;
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t n = 0; n < widths[i]; ++n) line.text[at++] = fill;
    line.text[at++] = i < 2 ? middle : right;
  }
  return line;
}

constexpr FrameLine<36> kBoxTop = BoxRule(kDownRight, kDownLeft);
constexpr FrameLine<36> kBoxBottom = BoxRule(kUpRight, kUpLeft);
constexpr FrameLine<24> kTableTop = TableLine(kDownRight, kHorizontal, kDownHorizontal, kDownLeft);
constexpr FrameLine<24> kTableRule = TableLine(kVerticalRight, kHorizontal, kCross, kVerticalLeft);
constexpr FrameLine<24> kEmptyRow = TableLine(kVertical, ' ', kVertical, kVertical);
constexpr FrameLine<24> kTableBottom = TableLine(kUpRight, kHorizontal, kUpHorizontal, kUpLeft);

// The title between two verticals, with shades: "│▒▒ TAVIKO v2.1 ▒▒ from
// MUNDRELL ▒▒│", and the table's heading.
constexpr std::string_view kTitle = "\xB3\xB1\xB1 TAVIKO v2.1 \xB1\xB1 from MUNDRELL \xB1\xB1\xB3";
constexpr std::string_view kHeading = "\xB3 Ext \xB3 Avail \xB3 Chosen \xB3";
// The two literals are written by hand, so their lengths are held to those of the generated lines;
// an extra byte would push the right border out of line.
static_assert(kTitle.size() == 36 && kTitle.front() == kVertical && kTitle[1] == kShade);
static_assert(kHeading.size() == 24 && kHeading.back() == kVertical);

}  // namespace

void DrawStatusFrame(TextScreen& screen) {
  const std::string_view lines[] = {kBoxTop.View(),   kTitle,   kBoxBottom.View(),
                                    kTableTop.View(), kHeading, kTableRule.View()};
  screen.Clear();
  for (std::string_view line : lines) {
    screen.WriteText(line);
    screen.EndLine();
  }
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    screen.WriteText(kEmptyRow.View());
    screen.EndLine();
  }
  screen.WriteText(kTableBottom.View());
  screen.EndLine();
}

void FillStatusTable(TextScreen& screen, const RunConfig& config) {
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const RotationSlot& entry = config.slots[static_cast<std::size_t>(slot - 1)];
    screen.Locate(kSlotRowBase + slot, kExtensionColumn);
    screen.WriteText(UpperCaseForm(entry.extension));
    screen.Locate(kSlotRowBase + slot, kCountColumn);
    // Nothing is cut to the cell: 1000000 gives nine characters for the seven columns 8 to 14 and
    // so covers the border in column 15.
    screen.WriteText(FieldForm(entry.available_count));
    screen.EndLine();
  }
  // A separate pass, so a stream receives the extension and count lines first and the chosen
  // numbers after them. On a console this pass also overwrites what a long count left at column
  // 16.
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    screen.Locate(kSlotRowBase + slot, kChosenColumn);
    screen.WriteText(FieldForm(config.slots[static_cast<std::size_t>(slot - 1)].chosen_number));
    screen.EndLine();
  }
}

}  // namespace taviko
