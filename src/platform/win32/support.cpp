/*
 * Converts text between code page 437, UTF-8 and UTF-16, and holds the small Windows rules that
 * other code shares: renaming through an open handle, splitting a command line and judging a
 * console read. The functions keep no state between calls. ProgramEnvironmentString builds on
 * WideToCp437, so a character the code page lacks becomes a question mark there.
 */
#include "platform/win32/support.h"

#include <vector>

#include "base/cp437.h"
#include "base/upper_case.h"

namespace taviko {

DWORD RenameOpenFile(HANDLE file, const std::wstring& target, bool replace_existing) {
  // FILE_RENAME_INFO already holds one character of the name, which leaves room for a terminating
  // zero. FileNameLength counts bytes without it: 10 characters give 20.
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = replace_existing ? TRUE : FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  target.copy(rename->FileName, target.size());
  if (!SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
    return GetLastError();
  return 0;
}

std::wstring Cp437ToWide(std::string_view cp437) {
  std::wstring wide;
  wide.reserve(cp437.size());
  for (char byte : cp437) {
    // Where `char` is signed, byte 81h would be negative and pass the test for low codes; the cast
    // makes it 129.
    auto code = static_cast<unsigned char>(byte);
    wide += code < 0x80 ? static_cast<wchar_t>(code) : static_cast<wchar_t>(Cp437Glyph(code));
  }
  return wide;
}

std::string WideToCp437(std::wstring_view wide, char replacement, bool* complete) {
  std::string bytes;
  bytes.reserve(wide.size());
  bool all = true;
  // Each UTF-16 unit is looked up alone, so a character stored as a surrogate pair yields two
  // replacements.
  for (wchar_t character : wide) {
    if (character < 0x80) {
      bytes += static_cast<char>(character);
      continue;
    }
    std::optional<unsigned char> byte = Cp437HighByte(static_cast<char32_t>(character));
    if (byte) {
      bytes += static_cast<char>(*byte);
    } else {
      bytes += replacement;
      all = false;
    }
  }
  if (complete != nullptr) *complete = all;
  return bytes;
}

std::wstring Utf8ToWide(std::string_view utf8) {
  // The system call refuses a length of zero, so empty text is answered here. Otherwise the first
  // call measures and the second fills: the two bytes C3 BC give a length of 1.
  if (utf8.empty()) return {};
  int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string WideToUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

std::string ProgramEnvironmentString(std::wstring_view entry) {
  std::string text = WideToCp437(entry);
  // The search skips the first character because Windows keeps entries such as "=C:=C:\work",
  // whose name itself begins with an equals sign.
  std::size_t name_end = text.find('=', 1);
  if (name_end == std::string::npos) name_end = text.size();
  for (std::size_t i = 0; i < name_end; ++i) {
    text[i] = RaiseLetter(text[i]);
  }
  return text;
}

std::wstring CommandTailOf(std::wstring_view command_line) {
  std::size_t end = 0;
  if (!command_line.empty() && command_line[0] == L'"') {
    std::size_t closing = command_line.find(L'"', 1);
    // An unclosed quote makes the whole line the name. For "C:\t.exe"x.cfg the closing quote is at
    // 9, so the tail starts at 10 even without a blank.
    end = closing == std::wstring_view::npos ? command_line.size() : closing + 1;
  } else {
    end = command_line.find_first_of(L" \t");
    if (end == std::wstring_view::npos) end = command_line.size();
  }
  std::size_t start = command_line.find_first_not_of(L" \t", end);
  if (start == std::wstring_view::npos) return {};
  return std::wstring(command_line.substr(start));
}

ConsoleReadEnd ClassifyConsoleRead(bool succeeded, DWORD characters, DWORD error) {
  // This test comes before the others because a read cut short by Ctrl+C can report success with
  // no characters, which would otherwise pass for the end of input.
  if (error == ERROR_OPERATION_ABORTED && characters == 0) return ConsoleReadEnd::kInterrupted;
  if (!succeeded) return ConsoleReadEnd::kFailed;
  return characters == 0 ? ConsoleReadEnd::kEndOfInput : ConsoleReadEnd::kData;
}

}  // namespace taviko
