/*
 * Checks the host description that ThisInterpreterHost gives, against real files and a real
 * launch. The fallback path is compared with the build directory, and the weigh function is called
 * on files in a temporary tree. An accepted program comes back with a start_path to launch, a
 * refused one with no start_path and a reason.
 */
#include "platform/interpreter_host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/process_launcher.h"
#include "platform/program_location.h"
#include "testing/posix/temp_tree.h"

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

// \COMMAND.COM is weighed with the directories above it and started from
// what was weighed: a file renamed over its name afterwards never runs.
TEST(InterpreterHostTest, ACommandComIsStartedFromTheFileThatWasWeighed) {
  TempTree tree;
  InterpreterHost host = ThisInterpreterHost();
  ASSERT_TRUE(host.weigh);
  tree.File("drive/command.com", "#!/bin/sh\necho weighed >\"$OUT\"\n", 0755);
  tree.File("drive/swapped", "#!/bin/sh\necho swapped >\"$OUT\"\n", 0755);
  // This result holds the descriptor that its /proc/self/fd path names, so it has to live until
  // Run returns.
  WeighedProgram weighed = host.weigh(tree.Path("drive/command.com"));
  ASSERT_TRUE(weighed.start_path) << weighed.reason;
  // The rename gives the name to another file, while the held descriptor still reaches the first
  // one; a start by name would write "swapped".
  ASSERT_EQ(std::rename(tree.Path("drive/swapped").c_str(), tree.Path("drive/command.com").c_str()),
            0);
  std::unique_ptr<ProcessLauncher> launcher = OpenHostLauncher();
  std::string out = tree.Path("out");
  EXPECT_EQ(launcher->Run(*weighed.start_path, "/C X", {"PATH=/usr/bin:/bin", "OUT=" + out}),
            LaunchResult::kRan);
  std::FILE* file = std::fopen(out.c_str(), "r");
  ASSERT_NE(file, nullptr);
  char line[16] = {};
  EXPECT_NE(std::fgets(line, sizeof line, file), nullptr);
  std::fclose(file);
  EXPECT_STREQ(line, "weighed\n");
}

TEST(InterpreterHostTest, ACommandComIsPassedOverForItsDirectoriesItsKindOrItsMode) {
  TempTree tree;
  InterpreterHost host = ThisInterpreterHost();
  tree.File("open/command.com", "#!/bin/sh\n", 0755);
  // The file in here is 0755 and would pass by itself, so the refusal can only come from its
  // directory.
  ASSERT_EQ(chmod(tree.Path("open").c_str(), 01777), 0);
  tree.File("mine/writable.com", "#!/bin/sh\n", 0775);
  tree.File("mine/target", "#!/bin/sh\n", 0755);
  // The target is an acceptable 0755 file, so following the link would let it through.
  ASSERT_EQ(symlink("target", tree.Path("mine/link.com").c_str()), 0);
  tree.Directory("mine/dir.com");
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      // A sticky drive root: others may add names in any letter case there.
      {"open/command.com", "the directory " + tree.Path("open") +
                               " above it: it is writable by "
                               "others (chmod g-w,o-w "},
      {"mine/writable.com", "it is writable by its group (chmod go-w "},
      {"mine/link.com", "it is a symbolic link"},
      {"mine/dir.com", "it is not a regular file"},
      {"mine/none.com", "it cannot be opened"},
  };
  for (const Case& c : cases) {
    WeighedProgram weighed = host.weigh(tree.Path(c.path));
    EXPECT_FALSE(weighed.start_path) << c.path;
    // Only the start of the reason is compared, as the chmod cases end inside the suggested
    // command; a reason shorter than that simply compares unequal.
    EXPECT_EQ(weighed.reason.substr(0, c.reason.size()), c.reason) << c.path;
  }
}

}  // namespace
}  // namespace taviko
