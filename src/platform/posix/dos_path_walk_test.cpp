/*
 * Checks the DOS path walk on plain strings, without a disk: a table of paths walked from C, then
 * walks without a current directory.
 */
#include "platform/posix/dos_path_walk.h"

#include <gtest/gtest.h>

namespace taviko {
namespace {

// Walked from drive C with the current directory HOME\USER; "-" for none.
TEST(WalkDosPathTest, WalksAsDosDoes) {
  const std::optional<std::string> current = std::string("HOME\\USER");
  // From HOME\USER, "..\.\B" takes USER off, skips "." and adds B. "..\..\.." finds nothing left
  // to take off at its third "..", so it has no walk.
  const struct Case {
    const char* path;
    const char* walked;  // letter, then the components joined by '|'
  } cases[] = {
      {"A.TXT", "C:HOME|USER|A.TXT"},
      {"\\A.TXT", "C:A.TXT"},
      {"C:A.TXT", "C:HOME|USER|A.TXT"},
      {"c:\\X/Y\\\\Z", "C:X|Y|Z"},
      {"D:A.TXT", "D:A.TXT"},
      {"..\\.\\B", "C:HOME|B"},
      {"\\A\\..\\..", "-"},
      {"..\\..\\..", "-"},
      {"\\\\SERVER\\SHARE", "-"},
      {"", "C:HOME|USER"},
  };
  for (const Case& c : cases) {
    std::optional<DosPathWalk> walk = WalkDosPath(c.path, 'C', current);
    std::string walked = "-";
    if (walk) {
      walked = std::string(1, walk->letter) + ":";
      for (std::size_t i = 0; i < walk->components.size(); ++i)
        walked += (i ? "|" : "") + std::string(walk->components[i]);
    }
    EXPECT_EQ(walked, c.walked) << c.path;
  }
}

TEST(WalkDosPathTest, ARelativePathNeedsTheCurrentDirectory) {
  EXPECT_FALSE(WalkDosPath("A.TXT", 'C', std::nullopt));
  EXPECT_FALSE(WalkDosPath("C:A.TXT", 'C', std::nullopt));
  // A rooted path and a path on another drive do not use the current directory, so they walk
  // without one.
  ASSERT_TRUE(WalkDosPath("\\A.TXT", 'C', std::nullopt));
  ASSERT_TRUE(WalkDosPath("D:A.TXT", 'C', std::nullopt));
}

}  // namespace
}  // namespace taviko
