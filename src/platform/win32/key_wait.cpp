/*
 * Waits for one fresh key press on the console. KeyWaitPossible tells whether both input and
 * output are a console. The wait switches the input to raw mode, drops what was typed earlier,
 * reads events until a real key goes down, and restores the mode on every way out.
 */
#include "platform/key_wait.h"

#include <windows.h>

namespace taviko {
namespace {

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  // The mode query fails for a handle redirected to a file or pipe.
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

bool IsModifierOnly(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

// Puts a console input mode back when it ends.
class InputMode {
 public:
  InputMode(HANDLE input, DWORD mode) : input_(input) {
    saved_ok_ = GetConsoleMode(input_, &saved_) != 0;
    SetConsoleMode(input_, mode);
  }
  ~InputMode() {
    if (saved_ok_) SetConsoleMode(input_, saved_);
  }
  InputMode(const InputMode&) = delete;
  InputMode& operator=(const InputMode&) = delete;

 private:
  HANDLE input_;
  DWORD saved_ = 0;
  bool saved_ok_ = false;
};

}  // namespace

bool KeyWaitPossible() { return IsConsole(STD_INPUT_HANDLE) && IsConsole(STD_OUTPUT_HANDLE); }

// Ctrl+C arrives as a key: the console does not process input meanwhile.
void DiscardKeysAndWaitForKey() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  InputMode raw(input, 0);
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    // Gives up when reading fails, since retrying could loop forever.
    if (!ReadConsoleInputW(input, &record, 1, &count) || count == 0) return;
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    // Key releases do not count, such as that of the Enter that was pressed before the wait.
    if (key.bKeyDown && !IsModifierOnly(key.wVirtualKeyCode)) break;
  }
  // Drops the rest of the typing, so that it does not reach the next reader.
  FlushConsoleInputBuffer(input);
}

}  // namespace taviko
