/*
 * Checks a short join, one that just fills the length limit and one that is a byte too long and
 * must raise an error.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/run_error.h"

namespace taviko {
namespace {

TEST(JoinTextTest, JoinsUpToTheLimitAndRaisesPastIt) {
  EXPECT_EQ(JoinText({"C:\\ART\\LOGO", "3", ".", "GIF"}), "C:\\ART\\LOGO3.GIF");
  // One byte short of the limit: "." fills it and "x" goes past it.
  std::string long_part(kMaxTextLength - 1, 'x');
  EXPECT_EQ(JoinText({long_part, "."}).size(), kMaxTextLength);
  try {
    JoinText({long_part, ".", "x"});
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kStringTooLong);
  }
}

}  // namespace
}  // namespace taviko
