#include "screen/status_layout.h"

#include <string>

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

// A table line: `left`, then for each cell width its fill and a joint
// (`middle` between cells, `right` after the last).
std::string TableLine(char left, char fill, char middle, char right) {
  const int widths[] = {5, 7, 8};
  std::string line(1, left);
  for (int i = 0; i < 3; ++i) {
    line.append(static_cast<std::size_t>(widths[i]), fill);
    line += (i < 2) ? middle : right;
  }
  return line;
}

std::string TitleLine() {
  std::string shade(2, kShade);
  return std::string(1, kVertical) + shade + " TAVIKO v2.1 " + shade + " from MUNDRELL " + shade +
         kVertical;
}

}  // namespace

void DrawStatusFrame(TextScreen& screen) {
  const std::string box_rule(34, kHorizontal);
  const std::string lines[] = {
      kDownRight + box_rule + kDownLeft,
      TitleLine(),
      kUpRight + box_rule + kUpLeft,
      TableLine(kDownRight, kHorizontal, kDownHorizontal, kDownLeft),
      std::string(1, kVertical) + " Ext " + kVertical + " Avail " + kVertical + " Chosen " +
          kVertical,
      TableLine(kVerticalRight, kHorizontal, kCross, kVerticalLeft),
  };
  const std::string empty_row = TableLine(kVertical, ' ', kVertical, kVertical);
  const std::string bottom = TableLine(kUpRight, kHorizontal, kUpHorizontal, kUpLeft);

  screen.Clear();
  for (const std::string& line : lines) {
    screen.WriteText(line);
    screen.EndLine();
  }
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    screen.WriteText(empty_row);
    screen.EndLine();
  }
  screen.WriteText(bottom);
  screen.EndLine();
}

void FillStatusTable(TextScreen& screen, const RunConfig& config) {
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const RotationSlot& entry = config.slots[static_cast<std::size_t>(slot - 1)];
    screen.Locate(kSlotRowBase + slot, kExtensionColumn);
    screen.WriteText(UpperCaseForm(entry.extension));
    screen.Locate(kSlotRowBase + slot, kCountColumn);
    screen.WriteText(FieldForm(entry.available_count));
    screen.EndLine();
  }
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    screen.Locate(kSlotRowBase + slot, kChosenColumn);
    screen.WriteText(FieldForm(config.slots[static_cast<std::size_t>(slot - 1)].chosen_number));
    screen.EndLine();
  }
}

}  // namespace taviko
