// The bytes of a replacement, however the kernel lets them be copied: in
// the kernel between ordinary files, by reading where it refuses or where
// the size a file shows is not its content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/safe_replace.h"
#include "testing/posix/temp_tree.h"

namespace taviko {
namespace {

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(ReplaceFileCopyTest, EverySourceArrivesWholeWhateverItIs) {
  TempTree tree;
  std::string large(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
  tree.File("large.bin", large);
  tree.File("empty.bin", "");
  tree.File("small.txt", "small");
  // /proc files say they are empty ordinary files, yet reading gives bytes.
  std::string proc_source = "/proc/self/cmdline";
  ASSERT_EQ(ReplaceSafely(tree.root(), "OUT.BIN",
                          {tree.Path("large.bin"), tree.Path("empty.bin"), tree.Path("small.txt")}),
            WriteOutcome::kDone);
  EXPECT_TRUE(Content(tree.Path("OUT.BIN")) == large + "small");
  ASSERT_EQ(ReplaceSafely(tree.root(), "PROC.TXT", {proc_source, tree.Path("small.txt")}),
            WriteOutcome::kDone);
  std::string copied = Content(tree.Path("PROC.TXT"));
  EXPECT_GT(copied.size(), std::string("small").size());
  EXPECT_TRUE(copied.ends_with("small"));
  ASSERT_EQ(ReplaceSafely(tree.root(), "EMPTY.BIN", {tree.Path("empty.bin")}), WriteOutcome::kDone);
  EXPECT_EQ(Content(tree.Path("EMPTY.BIN")), "");
}

}  // namespace
}  // namespace taviko
