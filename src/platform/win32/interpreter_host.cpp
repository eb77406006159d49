#include "platform/interpreter_host.h"

#include <string>

#include "platform/win32/support.h"

namespace taviko {
namespace {

// The directory the system reports as its own (System32), never one that
// the environment names.
std::wstring SystemDirectory() {
  wchar_t buffer[MAX_PATH + 1];
  UINT length = GetSystemDirectoryW(buffer, MAX_PATH + 1);
  if (length > 0 && length <= MAX_PATH) return std::wstring(buffer, length);
  return L"";
}

}  // namespace

InterpreterHost ThisInterpreterHost() {
  InterpreterHost host;
  host.native_drive_paths = true;
  host.copy_asks_before_overwriting = true;
  // A \COMMAND.COM on a Windows drive is no program of Windows' own.
  host.implicit_command_com = ImplicitCommandCom::kNever;
  std::wstring directory = SystemDirectory();
  if (!directory.empty()) {
    if (directory.back() != L'\\') directory += L'\\';
    host.fallback_path = WideToUtf8(directory + L"cmd.exe");
  }
  return host;
}

}  // namespace taviko
