/*
 * Implements Display with methods that draw nothing and keep no state, so code that needs a
 * display can run without a screen; Size and ReclaimAfterChild return value-initialized results.
 */
#include "platform/display.h"

namespace taviko {
namespace {

class NullDisplay final : public Display {
 public:
  DisplaySize Size() const override { return {}; }
  void PutCells(int, int, std::string_view) override {}
  void BlankRows(int, int) override {}
  void ScrollUp(int, int) override {}
  void PlaceCursor(int, int) override {}
  void ShowCursor(bool) override {}
  void Bell() override {}
  void Flush() override {}
  void ReleaseForChild() override {}
  ChildOutcome ReclaimAfterChild() override { return {}; }
  void ResetTextMode() override {}
  void Restore() override {}
};

}  // namespace

std::unique_ptr<Display> OpenNullDisplay() { return std::make_unique<NullDisplay>(); }

}  // namespace taviko
