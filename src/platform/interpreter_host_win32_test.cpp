/*
 * Runs HostInterpreter on the real system and checks that the path it gives exists, then checks
 * ProgramDirectory by looking for the test program in it.
 */
#include <gtest/gtest.h>

#include "platform/interpreter_host.h"
#include "platform/program_location.h"
#include "platform/support_win32.h"

namespace taviko {
namespace {

TEST(InterpreterHostTest, TheFallbackIsCmdExeInTheSystemDirectory) {
  InterpreterHost host = HostInterpreter();
  EXPECT_TRUE(host.native_drive_paths);
  EXPECT_TRUE(host.copy_asks_before_overwriting);
  EXPECT_TRUE(host.fallback_path.ends_with("\\System32\\cmd.exe")) << host.fallback_path;
  EXPECT_NE(GetFileAttributesW(Utf8ToWide(host.fallback_path).c_str()), INVALID_FILE_ATTRIBUTES);
  std::optional<std::string> directory = ProgramDirectory();
  // An assertion, because the next check dereferences the optional.
  ASSERT_TRUE(directory.has_value());
  EXPECT_NE(GetFileAttributesW(Utf8ToWide(*directory + "\\taviko_tests.exe").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace taviko
