/*
 * Holds the screen as one string per row and turns the callers' 1-based rows and columns into
 * indexes. A child's run lies between ReleaseForChild and ReclaimAfterChild, which reports what
 * the test set up for that child and clears it again.
 */
#include "testing/memory_display.h"

#include <algorithm>

namespace taviko {

MemoryDisplay::MemoryDisplay(DisplaySize size)
    : size_(size), rows_(static_cast<std::size_t>(size.rows), std::string(size.columns, ' ')) {}

void MemoryDisplay::PutCells(int row, int column, std::string_view bytes) {
  ++put_calls_;
  std::string& line = rows_.at(static_cast<std::size_t>(row - 1));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::size_t at = static_cast<std::size_t>(column - 1) + i;
    // Bytes past the right edge are dropped, without wrapping.
    if (at < line.size()) line[at] = bytes[i];
  }
}

void MemoryDisplay::BlankRows(int first, int last) {
  for (int row = first; row <= last; ++row)
    rows_.at(static_cast<std::size_t>(row - 1)).assign(size_.columns, ' ');
}

void MemoryDisplay::ScrollUp(int first, int last) {
  // Going down, each row is copied before it is overwritten: for 1 to 3, row 2 goes to 1, then 3
  // to 2, and 3 is blanked.
  for (int row = first; row < last; ++row)
    rows_.at(static_cast<std::size_t>(row - 1)) = rows_.at(static_cast<std::size_t>(row));
  BlankRows(last, last);
}

void MemoryDisplay::PlaceCursor(int row, int column) { cursor_ = {row, column}; }

void MemoryDisplay::ReleaseForChild() {
  in_child_ = true;
  cursor_visible_ = true;
}

ChildOutcome MemoryDisplay::ReclaimAfterChild() {
  in_child_ = false;
  ChildOutcome outcome;
  outcome.mode_changed = child_changed_mode_;
  child_changed_mode_ = false;
  // The rows keep their old dimensions until ResetTextMode rebuilds them from size_.
  if (child_size_) size_ = *child_size_;
  child_size_.reset();
  if (!outcome.mode_changed && !child_cursor_unknown_) outcome.cursor = cursor_;
  child_cursor_unknown_ = false;
  return outcome;
}

void MemoryDisplay::ResetTextMode() {
  ++resets_;
  rows_.assign(static_cast<std::size_t>(size_.rows), std::string(size_.columns, ' '));
}

void MemoryDisplay::Restore() {
  restored_ = true;
  cursor_visible_ = true;
}

std::string MemoryDisplay::Row(int row) const {
  return rows_.at(static_cast<std::size_t>(row - 1));
}

char MemoryDisplay::Cell(int row, int column) const {
  return Row(row).at(static_cast<std::size_t>(column - 1));
}

void MemoryDisplay::ChildWrites(std::string_view bytes) {
  PutCells(cursor_.row, cursor_.column, bytes);
  // The cursor stops in the last column: at 78 of 80, five bytes leave it at 80.
  cursor_.column = std::min<int>(cursor_.column + static_cast<int>(bytes.size()), size_.columns);
}

}  // namespace taviko
