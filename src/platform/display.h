#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace taviko {

struct CellPosition {
  int row = 1;     // 1-based
  int column = 1;  // 1-based
};

struct DisplaySize {
  int rows = 25;
  int columns = 80;
  bool operator==(const DisplaySize&) const = default;
};

// What the display looks like when a child command has ended.
struct ChildOutcome {
  bool mode_changed = false;           // the child changed the display's mode or size
  std::optional<CellPosition> cursor;  // where the child left the cursor, if known
};

// The text display: cells of a code page 437 byte with attribute 07h.
// Positions are 1-based, row first. Writing to the display cannot fail.
class Display {
 public:
  virtual ~Display() = default;

  // The display's size: as found when it was opened, or as a child left it
  // (ReclaimAfterChild then reports mode_changed).
  virtual DisplaySize Size() const = 0;
  // Shows `bytes` as their glyphs from (row, column) on; they fit in the row.
  virtual void PutCells(int row, int column, std::string_view bytes) = 0;
  // Blanks rows first..last across the whole width.
  virtual void BlankRows(int first, int last) = 0;
  // Scrolls rows first..last up by one line; row `last` becomes blank.
  virtual void ScrollUp(int first, int last) = 0;
  // Moves the display cursor; column may be one past the last column.
  virtual void PlaceCursor(int row, int column) = 0;
  virtual void ShowCursor(bool visible) = 0;
  virtual void Bell() = 0;
  // Sends whatever is buffered.
  virtual void Flush() = 0;
  // Hands the display to a child command: normal state, cursor visible at
  // its place, everything flushed. Keys typed meanwhile are still not
  // echoed: the child reads nothing, and they are left for whoever reads
  // the keyboard after the run.
  virtual void ReleaseForChild() = 0;
  // Takes the display back once the child has ended.
  virtual ChildOutcome ReclaimAfterChild() = 0;
  // Sets the program's text mode back after a child changed it; this blanks
  // the display.
  virtual void ResetTextMode() = 0;
  // The last call: cursor visible with its original shape, every mode the
  // display was put in restored (the echo of typed keys too). Also run by
  // the destructor if not called. Never allocates, so that it works when
  // memory has run out.
  virtual void Restore() = 0;
};

// Whether standard output is the console (a terminal), not a file, pipe or
// other device.
bool StandardOutputIsConsole();

// The console display on standard output. Call only when
// StandardOutputIsConsole() holds.
std::unique_ptr<Display> OpenConsoleDisplay();

// A display that shows nothing and never moves; for runs whose standard
// output is redirected and that have no console.
std::unique_ptr<Display> OpenNullDisplay();

}  // namespace taviko
