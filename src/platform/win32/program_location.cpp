/*
 * Asks Windows for the running executable's full path and returns its directory as UTF-8 without
 * the trailing separator, or nothing when the path cannot be had whole.
 */
#include "platform/program_location.h"

#include <string>

#include "platform/win32/support.h"

namespace taviko {

std::optional<std::string> ProgramDirectory() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return std::nullopt;
  path.resize(length);
  std::size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return std::nullopt;
  return WideToUtf8(path.substr(0, separator));
}

}  // namespace taviko
