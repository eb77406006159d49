/*
 * Drives a text screen through video memory and the video BIOS. Opening reads the mode, page and
 * size, switches to mode 3 if the screen is not in a text mode, and keeps a cursor shape to show
 * later. Characters go straight into the active page, while PlaceCursor merely records a position
 * that SyncCursor later hands to the BIOS. Flush, the release to a child and Restore all pass
 * through that step.
 */
#include "platform/display.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/dos/support.h"

namespace taviko {
namespace {

constexpr std::uint8_t kAttribute = 0x07;
constexpr int kColourTextMode = 3;
constexpr int kMonochromeMode = 7;
// Bit 5 of the start scan line, in the high byte, turns the cursor off.
constexpr std::uint16_t kHiddenCursor = 0x2000;

// What the video BIOS says about the display.
struct VideoState {
  int mode = 3;
  int page = 0;
  DisplaySize size;
  bool operator==(const VideoState&) const = default;
};

template <typename T>
T BiosData(std::uint32_t offset) {
  // Offsets count from segment 40h, linear 400h. The BIOS changes these bytes on its own, hence
  // volatile.
  return *static_cast<volatile T*>(dos::LinearPointer(0x400 + offset));
}

VideoState CurrentVideoState() {
  dos::RealModeRegisters registers;
  registers.eax = 0x0F00;
  registers = dos::Int10(registers);
  VideoState state;
  // Bit 7 only records that the last mode set kept the screen contents, so it is masked off before
  // modes are compared.
  state.mode = static_cast<int>(registers.eax & 0x7F);
  state.size.columns = static_cast<int>((registers.eax >> 8) & 0xFF);
  state.page = static_cast<int>((registers.ebx >> 8) & 0xFF);
  // EGA and later keep the row count less one at 40:84h; older adapters
  // have 25 rows and leave it 0.
  int rows = BiosData<std::uint8_t>(0x84) + 1;
  // A stored 49 gives 50 rows; a stored 0 gives 1, which is out of range and becomes 25.
  state.size.rows = rows >= 25 && rows <= 60 ? rows : 25;
  if (state.size.columns < 40) state.size.columns = 80;
  return state;
}

bool IsTextMode(int mode) { return mode <= 3 || mode == kMonochromeMode; }

// The display in video memory: cells written directly into the active
// page, scrolling and the cursor by the video BIOS. The BIOS cursor follows
// the program's cursor only when something may look at it.
class VideoDisplay final : public Display {
 public:
  VideoDisplay() : state_(CurrentVideoState()) {
    if (!IsTextMode(state_.mode)) {
      // SetMode takes the mode from state_, so this comes first. Page and size may differ
      // afterwards and are read again.
      state_.mode = kColourTextMode;
      SetMode();
      state_ = CurrentVideoState();
    }
    dos::RealModeRegisters registers;
    registers.eax = 0x0300;
    registers.ebx = static_cast<std::uint32_t>(state_.page << 8);
    saved_shape_ = static_cast<std::uint16_t>(dos::Int10(registers).ecx);
    // A cursor found hidden or without a shape is replaced by an underline; otherwise
    // ShowCursor(true) would show nothing.
    if ((saved_shape_ & kHiddenCursor) != 0 || saved_shape_ == 0) saved_shape_ = UnderlineShape();
  }
  ~VideoDisplay() override { Restore(); }
  VideoDisplay(const VideoDisplay&) = delete;
  VideoDisplay& operator=(const VideoDisplay&) = delete;

  DisplaySize Size() const override { return state_.size; }

  void PutCells(int row, int column, std::string_view bytes) override {
    // Cuts the text at the right edge: from column 79 of 80, two cells remain. A column past the
    // edge gives a count of 0 or less and writes nothing.
    int count = std::min<int>(static_cast<int>(bytes.size()), state_.size.columns - column + 1);
    volatile std::uint8_t* cell = Cell(row, column);
    for (int i = 0; i < count; ++i) {
      cell[2 * i] = static_cast<std::uint8_t>(bytes[i]);
      cell[2 * i + 1] = kAttribute;
    }
  }

  void BlankRows(int first, int last) override { ScrollWindow(first, last, 0); }

  void ScrollUp(int first, int last) override { ScrollWindow(first, last, 1); }

  void PlaceCursor(int row, int column) override { wanted_ = CellPosition{row, column}; }

  void ShowCursor(bool visible) override {
    dos::RealModeRegisters registers;
    registers.eax = 0x0100;
    registers.ecx = visible ? saved_shape_ : kHiddenCursor;
    dos::Int10(registers);
  }

  // The BIOS teletype sounds the bell without moving the cursor.
  void Bell() override {
    dos::RealModeRegisters registers;
    registers.eax = 0x0E07;
    registers.ebx = static_cast<std::uint32_t>(state_.page << 8);
    dos::Int10(registers);
  }

  void Flush() override { SyncCursor(); }

  void ReleaseForChild() override {
    SyncCursor();
    ShowCursor(true);
  }

  ChildOutcome ReclaimAfterChild() override {
    ChildOutcome outcome;
    VideoState now = CurrentVideoState();
    if (!(now == state_)) {
      outcome.mode_changed = true;
      return outcome;
    }
    dos::RealModeRegisters registers;
    registers.eax = 0x0300;
    registers.ebx = static_cast<std::uint32_t>(state_.page << 8);
    registers = dos::Int10(registers);
    // The BIOS counts from 0: DX = 0400h becomes row 5, column 1.
    outcome.cursor = CellPosition{static_cast<int>((registers.edx >> 8) & 0xFF) + 1,
                                  static_cast<int>(registers.edx & 0xFF) + 1};
    // Adopted as the wanted position, so the next Flush leaves the cursor where the child did
    // unless PlaceCursor moves it.
    wanted_ = outcome.cursor;
    ShowCursor(false);
    return outcome;
  }

  void ResetTextMode() override {
    SetMode();
    // Setting a mode can change the row count and page, which the cursor call below depends on.
    state_ = CurrentVideoState();
    wanted_ = CellPosition{1, 1};
    SyncCursor();
    ShowCursor(false);
  }

  void Restore() override {
    // Makes the destructor's call do nothing after an explicit Restore.
    if (restored_) return;
    restored_ = true;
    SyncCursor();
    ShowCursor(true);
  }

 private:
  std::uint16_t UnderlineShape() const { return state_.mode == kMonochromeMode ? 0x0B0C : 0x0607; }

  // Two bytes per cell, character then attribute. Row 2, column 3 on 80 columns is index 82, 164
  // bytes past the start of the active page, whose offset the BIOS keeps at 40:4Eh.
  volatile std::uint8_t* Cell(int row, int column) const {
    std::uint32_t base = state_.mode == kMonochromeMode ? 0xB0000 : 0xB8000;
    std::uint32_t page_start = BiosData<std::uint16_t>(0x4E);
    std::uint32_t index = static_cast<std::uint32_t>((row - 1) * state_.size.columns + column - 1);
    return static_cast<volatile std::uint8_t*>(dos::LinearPointer(base + page_start + 2 * index));
  }

  // Scrolls rows first..last up by `lines` (0 blanks them), blanking with 07h.
  void ScrollWindow(int first, int last, int lines) {
    dos::RealModeRegisters registers;
    registers.eax = static_cast<std::uint32_t>(0x0600 | lines);
    registers.ebx = static_cast<std::uint32_t>(kAttribute) << 8;
    registers.ecx = static_cast<std::uint32_t>((first - 1) << 8);
    // Corners are 0-based, row in the high byte: rows 1 to 24 of 80 columns give CX = 0000h and DX
    // = 174Fh.
    registers.edx = static_cast<std::uint32_t>(((last - 1) << 8) | (state_.size.columns - 1));
    // A single row has no line below it to move up, so it is blanked with a count of 0.
    if (lines == 1 && first == last) registers.eax = 0x0600;
    dos::Int10(registers);
  }

  void SetMode() {
    dos::RealModeRegisters registers;
    registers.eax = static_cast<std::uint32_t>(state_.mode);
    dos::Int10(registers);
  }

  void SyncCursor() {
    if (!wanted_) return;
    int row = std::clamp(wanted_->row, 1, state_.size.rows);
    // A position one past the edge is allowed, so column 81 of 80 is shown on column 80.
    int column = std::clamp(wanted_->column, 1, state_.size.columns);
    dos::RealModeRegisters registers;
    registers.eax = 0x0200;
    registers.ebx = static_cast<std::uint32_t>(state_.page << 8);
    registers.edx = static_cast<std::uint32_t>(((row - 1) << 8) | (column - 1));
    dos::Int10(registers);
  }

  VideoState state_;
  std::uint16_t saved_shape_ = 0x0607;
  std::optional<CellPosition> wanted_;
  bool restored_ = false;
};

}  // namespace

bool StandardOutputIsConsole() { return dos::HandleIsConsole(1); }

std::unique_ptr<Display> OpenConsoleDisplay() { return std::make_unique<VideoDisplay>(); }

}  // namespace taviko
