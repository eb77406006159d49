#include "platform/keyboard_source.h"

#include <string>

#include "base/run_error.h"
#include "platform/win32/support.h"

namespace taviko {
namespace {

constexpr DWORD kLineInput = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
constexpr DWORD kReadChunk = 256;

// The console's cells within its window and its cursor, put back after the
// echo of a typed line.
class ScreenSnapshot {
 public:
  explicit ScreenSnapshot(HANDLE output) : output_(output) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return;
    region_ = info.srWindow;
    cursor_ = info.dwCursorPosition;
    size_ = COORD{static_cast<SHORT>(region_.Right - region_.Left + 1),
                  static_cast<SHORT>(region_.Bottom - region_.Top + 1)};
    cells_.resize(static_cast<std::size_t>(size_.X) * static_cast<std::size_t>(size_.Y));
    SMALL_RECT region = region_;
    valid_ = ReadConsoleOutputW(output_, cells_.data(), size_, COORD{0, 0}, &region) != 0;
  }
  void PutBack() {
    if (!valid_) return;
    SMALL_RECT region = region_;
    WriteConsoleOutputW(output_, cells_.data(), size_, COORD{0, 0}, &region);
    SetConsoleCursorPosition(output_, cursor_);
  }

 private:
  HANDLE output_;
  SMALL_RECT region_{};
  COORD cursor_{};
  COORD size_{};
  std::vector<CHAR_INFO> cells_;
  bool valid_ = false;
};

// The console keyboard in the console's line mode: typed with echo and the
// console's line editing, Enter delivers a carriage return, Ctrl-Z is
// delivered as a byte. The echo is taken off the screen once its line has
// been delivered. The console's input mode is put back at the close.
class ConsoleKeyboard final : public ReadStream {
 public:
  ConsoleKeyboard(UniqueHandle input, UniqueHandle output, DWORD saved_mode)
      : input_(std::move(input)), output_(std::move(output)), saved_mode_(saved_mode) {}
  ~ConsoleKeyboard() override {
    if (input_.valid()) SetConsoleMode(input_.get(), saved_mode_);
  }
  ConsoleKeyboard(const ConsoleKeyboard&) = delete;
  ConsoleKeyboard& operator=(const ConsoleKeyboard&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    if (pending_.empty() && !ReadLinePart()) return 0;
    std::size_t count = std::min(size, pending_.size());
    pending_.copy(buffer, count);
    pending_.erase(0, count);
    return count;
  }
  void Close() override {
    bool mode_ok = SetConsoleMode(input_.get(), saved_mode_) != 0;
    bool close_ok = input_.Close();
    output_.Close();
    if (!mode_ok || !close_ok) Raise(ErrorKind::kDeviceIoError, "close keyboard");
  }
  bool IsDevice() const override { return true; }

 private:
  // False at the end of the input.
  bool ReadLinePart() {
    if (!snapshot_) snapshot_ = std::make_unique<ScreenSnapshot>(output_.get());
    wchar_t chunk[kReadChunk];
    DWORD got = 0;
    // Ctrl+C, which does nothing during a run, still cuts a console read
    // short with nothing read: that is no end of the input.
    for (;;) {
      got = 0;
      SetLastError(ERROR_SUCCESS);
      bool succeeded = ReadConsoleW(input_.get(), chunk, kReadChunk, &got, nullptr) != 0;
      ConsoleReadEnd end = ClassifyConsoleRead(succeeded, got, GetLastError());
      if (end == ConsoleReadEnd::kInterrupted) continue;
      if (end == ConsoleReadEnd::kFailed) Raise(ErrorKind::kDeviceIoError, "read keyboard");
      if (end == ConsoleReadEnd::kEndOfInput) return false;
      break;
    }
    std::wstring text(chunk, got);
    bool line_end = false;
    for (std::size_t at; (at = text.find(L"\r\n")) != std::wstring::npos;) {
      text.erase(at + 1, 1);
      line_end = true;
    }
    pending_ += WideToCp437(text);
    if (line_end || pending_.find('\r') != std::string::npos) {
      snapshot_->PutBack();
      snapshot_.reset();
    }
    return true;
  }

  UniqueHandle input_;
  UniqueHandle output_;
  DWORD saved_mode_;
  std::string pending_;
  std::unique_ptr<ScreenSnapshot> snapshot_;
};

}  // namespace

std::unique_ptr<ReadStream> OpenTerminalKeyboard() {
  UniqueHandle input(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr));
  UniqueHandle output(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
  DWORD saved_mode = 0;
  if (!input.valid() || !GetConsoleMode(input.get(), &saved_mode) ||
      !SetConsoleMode(input.get(), kLineInput))
    Raise(ErrorKind::kDeviceUnavailable, "keyboard");
  return std::make_unique<ConsoleKeyboard>(std::move(input), std::move(output), saved_mode);
}

// Opened for this program alone: a port another program has open is an
// access denial.
}  // namespace taviko
