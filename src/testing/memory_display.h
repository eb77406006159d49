#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"

namespace taviko {

// An in-memory display for tests: a grid of cells and a cursor.
class MemoryDisplay final : public Display {
 public:
  explicit MemoryDisplay(DisplaySize size = {});

  DisplaySize Size() const override { return size_; }
  void PutCells(int row, int column, std::string_view bytes) override;
  void BlankRows(int first, int last) override;
  void ScrollUp(int first, int last) override;
  void PlaceCursor(int row, int column) override;
  void ShowCursor(bool visible) override { cursor_visible_ = visible; }
  void Bell() override { ++bells_; }
  void Flush() override {}
  void ReleaseForChild() override;
  ChildOutcome ReclaimAfterChild() override;
  void ResetTextMode() override;
  void Restore() override;

  // The bytes of row `row` (1-based), all columns.
  std::string Row(int row) const;
  char Cell(int row, int column) const;
  CellPosition Cursor() const { return cursor_; }
  bool CursorVisible() const { return cursor_visible_; }
  int Bells() const { return bells_; }
  bool Restored() const { return restored_; }
  int PutCallCount() const { return put_calls_; }

  // What the next child does to the display: where it leaves the cursor
  // (write bytes at the cursor with Child*), and whether it changes the mode.
  void ChildWrites(std::string_view bytes);  // at the cursor, no wrapping
  void ChildMovesCursor(CellPosition position) { cursor_ = position; }
  void ChildChangesMode() { child_changed_mode_ = true; }
  // The next child leaves the display with this size (a changed mode).
  void ChildResizes(DisplaySize size) {
    child_changed_mode_ = true;
    child_size_ = size;
  }
  // The next child's cursor cannot be read back.
  void ChildLeavesCursorUnknown() { child_cursor_unknown_ = true; }
  int ResetCount() const { return resets_; }
  bool InChild() const { return in_child_; }

 private:
  DisplaySize size_;
  std::vector<std::string> rows_;
  CellPosition cursor_;
  bool cursor_visible_ = true;
  bool in_child_ = false;
  bool child_changed_mode_ = false;
  std::optional<DisplaySize> child_size_;
  bool child_cursor_unknown_ = false;
  int resets_ = 0;
  bool restored_ = false;
  int bells_ = 0;
  int put_calls_ = 0;
};

}  // namespace taviko
