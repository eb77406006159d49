#include "screen/status_layout.h"

namespace taviko {

// Placeholder until the status layout lands.
void DrawStatusFrame(TextScreen& screen) {
  screen.Clear();
  for (int row = 1; row <= 12; ++row) {
    screen.WriteText("");
    screen.EndLine();
  }
}

void FillStatusTable(TextScreen&, const RunConfig&) {}

}  // namespace taviko
