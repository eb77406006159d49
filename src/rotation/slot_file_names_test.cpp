/*
 * Checks that names are joined unchanged, that the length limit can be reached but not passed, and
 * that a directory keeps its closing separator.
 */
#include "rotation/slot_file_names.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "testing/kind_of.h"

namespace taviko {
namespace {

TEST(SlotFileNamesTest, JoinTheBasePathTheNumberAndTheExtensionByteForByte) {
  struct Case {
    const char* base_path;
    const char* number_text;
    const char* extension;
    const char* live;
    const char* variant;
  };
  // The number text goes in as it stands, sign and exponent included: "B", "7.87121E+07" and "GIF"
  // give B7.87121E+07.GIF.
  const Case cases[] = {
      {"C:\\ART\\LOGO", "3", "ANS", "C:\\ART\\LOGO.ANS", "C:\\ART\\LOGO3.ANS"},
      {"logo", "-1", "ans", "logo.ans", "logo-1.ans"},
      {"B", "7.87121E+07", "GIF", "B.GIF", "B7.87121E+07.GIF"},
      // Nothing is trimmed or checked here: the name rules come later.
      {"", "1", "", ".", "1."},
      {"A B", "2", "*", "A B.*", "A B2.*"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LiveFileName(c.base_path, c.extension), c.live) << c.base_path;
    EXPECT_EQ(VariantFileName(c.base_path, c.number_text, c.extension), c.variant) << c.base_path;
  }
}

TEST(SlotFileNamesTest, ANameLongerThanATextCanHoldIsRefused) {
  // The 4 leaves room for the dot and ANS, so the live name comes to exactly kMaxTextLength and
  // ANSI makes it one too long.
  const std::string base(kMaxTextLength - 4, 'A');
  EXPECT_EQ(LiveFileName(base, "ANS").size(), kMaxTextLength);
  EXPECT_EQ(KindOf([&] { LiveFileName(base, "ANSI"); }), ErrorKind::kStringTooLong);
  // A variant needs room for its number as well, so the base gives up one character here; with the
  // full base the digit passes the limit.
  EXPECT_EQ(VariantFileName(base.substr(1), "1", "ANS").size(), kMaxTextLength);
  EXPECT_EQ(KindOf([&] { VariantFileName(base, "1", "ANS"); }), ErrorKind::kStringTooLong);
}

TEST(SlotFileNamesTest, TheDirectoryOfAPathKeepsItsLastSeparator) {
  struct Case {
    const char* path;
    const char* directory;
  };
  const Case cases[] = {
      {"C:\\ART\\LOGO.ANS", "C:\\ART\\"},
      {"C:\\LOGO.ANS", "C:\\"},
      {"C:/ART/LOGO.ANS", "C:/ART/"},
      {"C:\\ART/SUB\\LOGO.*", "C:\\ART/SUB\\"},
      {"C:\\ART\\", "C:\\ART\\"},
      // A drive's colon is no separator.
      {"C:LOGO.ANS", ""},
      {"LOGO.ANS", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
}

}  // namespace
}  // namespace taviko
