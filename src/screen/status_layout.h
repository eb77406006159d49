#pragma once

#include "base/run_config.h"
#include "screen/text_screen.h"

namespace taviko {

inline constexpr int kSlotRowBase = 6;
inline constexpr int kExtensionColumn = 3;
inline constexpr int kCountColumn = 8;
inline constexpr int kChosenColumn = 16;

// Clears the screen and draws the title box and the empty slot table on rows
// 1 to 12; leaves the cursor at row 13, column 1.
void DrawStatusFrame(TextScreen& screen);

// Writes each slot's upper-cased extension, available count and chosen number
// into the table. Changes nothing in the configuration.
void FillStatusTable(TextScreen& screen, const RunConfig& config);

}  // namespace taviko
