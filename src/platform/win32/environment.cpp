#include "platform/environment.h"

#include "platform/win32/support.h"

namespace taviko {

// In code page 437, as the program's texts are, names in upper case; a
// character the code page lacks becomes "?". The launcher hands such strings
// on as they were.
std::vector<std::string> EnvironmentStrings() {
  std::vector<std::string> strings;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return strings;
  for (const wchar_t* entry = block; *entry != L'\0';) {
    std::wstring_view text(entry);
    strings.push_back(ProgramEnvironmentString(text));
    entry += text.size() + 1;
  }
  FreeEnvironmentStringsW(block);
  return strings;
}

// The process's own command line, as typed, in code page 437; `argc` and
// `argv` are not used (the system has split and converted them already).
std::string CommandTail(int, char**) { return WideToCp437(CommandTailOf(GetCommandLineW())); }

}  // namespace taviko
