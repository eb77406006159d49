/*
 * Checks ThisInterpreterHost against the running system: its fallback path must be cmd.exe under
 * the directory that GetSystemDirectoryW reports, must stay the same while SystemRoot points
 * elsewhere, and must name something that exists. The end of the test checks ProgramDirectory the
 * same way, by a file known to be there.
 */
#include "platform/interpreter_host.h"

#include <gtest/gtest.h>

#include "platform/program_location.h"
#include "platform/win32/support.h"

namespace taviko {
namespace {

TEST(InterpreterHostTest, TheFallbackIsCmdExeInTheSystemDirectoryAndNeverCommandCom) {
  InterpreterHost host = ThisInterpreterHost();
  EXPECT_TRUE(host.native_drive_paths);
  EXPECT_TRUE(host.copy_asks_before_overwriting);
  EXPECT_EQ(host.implicit_command_com, ImplicitCommandCom::kNever);
  wchar_t system[MAX_PATH + 1];
  UINT length = GetSystemDirectoryW(system, MAX_PATH + 1);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(host.fallback_path, WideToUtf8(std::wstring(system, length) + L"\\cmd.exe"));
  // %SystemRoot% names no interpreter: anyone who sets it would choose it.
  wchar_t root[MAX_PATH + 1];
  DWORD root_length = GetEnvironmentVariableW(L"SystemRoot", root, MAX_PATH + 1);
  SetEnvironmentVariableW(L"SystemRoot", L"C:\\planted");
  EXPECT_EQ(ThisInterpreterHost().fallback_path, host.fallback_path);
  // A null value deletes the variable again when it was not set before.
  SetEnvironmentVariableW(L"SystemRoot",
                          root_length > 0 && root_length <= MAX_PATH ? root : nullptr);
  EXPECT_NE(GetFileAttributesW(Utf8ToWide(host.fallback_path).c_str()), INVALID_FILE_ATTRIBUTES);
  std::optional<std::string> directory = ProgramDirectory();
  ASSERT_TRUE(directory.has_value());
  // The running test binary serves as the known file.
  EXPECT_NE(GetFileAttributesW(Utf8ToWide(*directory + "\\taviko_tests.exe").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace taviko
