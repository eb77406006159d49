#include "platform/process_launcher.h"

#include <map>
#include <string>
#include <vector>

#include "platform/win32/support.h"

namespace taviko {
namespace {

// The process's own environment strings by the form the program sees, so
// that a string the program read from it goes back to the child exactly as
// it was, also when it held characters the code page lacks.
std::map<std::string, std::wstring> OwnEnvironment() {
  std::map<std::string, std::wstring> own;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return own;
  for (const wchar_t* entry = block; *entry != L'\0';) {
    std::wstring_view text(entry);
    own.emplace(ProgramEnvironmentString(text), std::wstring(text));
    entry += text.size() + 1;
  }
  FreeEnvironmentStringsW(block);
  return own;
}

// A Unicode environment block: each string ended by a NUL, one more NUL at
// the end.
std::wstring EnvironmentBlock(const std::vector<std::string>& environment) {
  std::map<std::string, std::wstring> own = OwnEnvironment();
  std::wstring block;
  for (const std::string& entry : environment) {
    auto found = own.find(entry);
    block += found != own.end() ? found->second : Cp437ToWide(entry);
    block += L'\0';
  }
  if (environment.empty()) block += L'\0';
  block += L'\0';
  return block;
}

// An inheritable copy of a standard handle for the child; none when the
// process has no such handle.
UniqueHandle InheritableCopy(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return UniqueHandle();
  return UniqueHandle(copy);
}

// An inheritable handle of the null device, read only, for the child's
// standard input; none when the device cannot be opened.
UniqueHandle InheritableNullInput() {
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof(inherit);
  inherit.bInheritHandle = TRUE;
  HANDLE handle = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
  return handle == INVALID_HANDLE_VALUE ? UniqueHandle() : UniqueHandle(handle);
}

LaunchOutcome FromStartError(DWORD error) {
  return {error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY
              ? LaunchResult::kNoMemory
              : LaunchResult::kCannotStart};
}

// CreateProcessW with the program's path (UTF-8) as the application name and
// a command line of the quoted path, one blank and the argument text (code
// page 437), so that the text after the program's name is the argument text
// exactly. The child shares the console and the standard output handles;
// its input is the null device, and it runs in a process group of its own,
// in which Ctrl+C does nothing.
class HostLauncher final : public ProcessLauncher {
 public:
  LaunchOutcome Run(const std::string& host_path, const std::string& argument_text,
                    const std::vector<std::string>& environment) override {
    if (host_path.empty() ||
        host_path.find_first_of(std::string_view("\"\0", 2)) != std::string::npos ||
        argument_text.find('\0') != std::string::npos)
      return {LaunchResult::kCannotStart};
    std::wstring program = Utf8ToWide(host_path);
    std::wstring command_line = L"\"" + program + L"\" " + Cp437ToWide(argument_text);
    std::wstring block = EnvironmentBlock(environment);

    UniqueHandle input = InheritableNullInput();
    UniqueHandle output = InheritableCopy(STD_OUTPUT_HANDLE);
    UniqueHandle error = InheritableCopy(STD_ERROR_HANDLE);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.valid() ? input.get() : nullptr;
    startup.hStdOutput = output.valid() ? output.get() : nullptr;
    startup.hStdError = error.valid() ? error.get() : nullptr;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP, block.data(),
                        nullptr, &startup, &process))
      return FromStartError(GetLastError());
    UniqueHandle process_handle(process.hProcess);
    UniqueHandle thread_handle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 0;
    if (!GetExitCodeProcess(process.hProcess, &exit_code)) exit_code = 0;
    return {LaunchResult::kRan, static_cast<int>(exit_code)};
  }
};

}  // namespace

std::unique_ptr<ProcessLauncher> OpenHostLauncher() { return std::make_unique<HostLauncher>(); }

}  // namespace taviko
