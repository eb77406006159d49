/*
 * Describes the Windows interpreter by setting two behaviour flags and building the path of
 * cmd.exe under the system root, with fallback_path left alone when no root is found.
 */
#include <string>

#include "platform/interpreter_host.h"
#include "platform/support_win32.h"

namespace taviko {
namespace {

// %SystemRoot%, else the directory the system reports as its own.
std::wstring SystemRoot() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD length = GetEnvironmentVariableW(L"SystemRoot", buffer, MAX_PATH + 1);
  // A value too long for the buffer returns the size it needs, which is above MAX_PATH, so the
  // next source is tried.
  if (length > 0 && length <= MAX_PATH) return std::wstring(buffer, length);
  length = GetSystemWindowsDirectoryW(buffer, MAX_PATH + 1);
  if (length > 0 && length <= MAX_PATH) return std::wstring(buffer, length);
  return L"";
}

}  // namespace

InterpreterHost HostInterpreter() {
  InterpreterHost host;
  host.native_drive_paths = true;
  host.copy_asks_before_overwriting = true;
  std::wstring root = SystemRoot();
  if (!root.empty()) {
    if (root.back() != L'\\') root += L'\\';
    host.fallback_path = WideToUtf8(root + L"System32\\cmd.exe");
  }
  return host;
}

}  // namespace taviko
