#pragma once

// Helpers shared by the Windows platform services: text conversions between
// the program's code page 437 bytes, UTF-8 host paths and the system's
// UTF-16, and a handle that closes itself.

#include <windows.h>

#include <string>
#include <string_view>

namespace taviko {

// UTF-16 of code page 437 bytes as names use them: bytes below 80h are kept,
// bytes from 80h up become their glyphs.
std::wstring Cp437ToWide(std::string_view cp437);
// Code page 437 bytes of UTF-16 text; a character the code page lacks
// becomes `replacement`. `complete` (if given) tells whether none did.
std::string WideToCp437(std::wstring_view wide, char replacement = '?', bool* complete = nullptr);
// UTF-8 and UTF-16; invalid sequences become U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// An environment string as the program sees it: in code page 437, its name
// in upper case as DOS keeps names ("ComSpec=..." is "COMSPEC=...").
std::string ProgramEnvironmentString(std::wstring_view entry);

// The text after the program's name on a command line: the name ends at its
// closing quote when it starts with one, else at the first blank or tab;
// the blanks and tabs after it are skipped and the rest is kept as typed.
std::wstring CommandTailOf(std::wstring_view command_line);

// What a ReadConsoleW call came to, from its result, the characters it
// read and the error code it left (cleared before the call).
enum class ConsoleReadEnd {
  kData,         // characters were read
  kEndOfInput,   // nothing read and nothing went wrong: the input has ended
  kInterrupted,  // cut short by Ctrl+C (ERROR_OPERATION_ABORTED): read again
  kFailed,       // the read was refused
};
ConsoleReadEnd ClassifyConsoleRead(bool succeeded, DWORD characters, DWORD error);

// Renames the open `file` (opened with DELETE access) to `target`,
// replacing what is there when `replace_existing`, else refusing it; the
// system's error, or 0 when done.
DWORD RenameOpenFile(HANDLE file, const std::wstring& target, bool replace_existing);

// Closes a kernel handle unless released.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.Release();
    }
    return *this;
  }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  // Closes the handle now; false when the system refused.
  bool Close() {
    if (!valid()) return true;
    return CloseHandle(Release()) != 0;
  }
  void Reset() { Close(); }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace taviko
