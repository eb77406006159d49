#include "platform/interpreter_host.h"

#include <gtest/gtest.h>

#include "platform/program_location.h"

namespace taviko {
namespace {

// The tests run from the build directory, where taviko-command is built.
TEST(InterpreterHostTest, TheFallbackIsTheTavikoCommandBesideTheProgram) {
  std::optional<std::string> directory = ProgramDirectory();
  ASSERT_TRUE(directory.has_value());
  EXPECT_EQ(*directory, TAVIKO_BINARY_DIR);
  InterpreterHost host = ThisInterpreterHost();
  EXPECT_EQ(host.fallback_path, std::string(TAVIKO_BINARY_DIR) + "/taviko-command");
  EXPECT_FALSE(host.native_drive_paths);
  EXPECT_FALSE(host.copy_asks_before_overwriting);
}

}  // namespace
}  // namespace taviko
