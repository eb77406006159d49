/*
 * Compares whole lines byte for byte, once with each line end.
 */
#include "platform/error_output.h"

#include <gtest/gtest.h>

namespace taviko {
namespace {

TEST(ErrorOutputLineTest, NamesTheProgramAndWritesHighBytesAsTheirGlyphs) {
  EXPECT_EQ(ErrorOutputLine("taviko", "WELCOME.ANS not deleted", "\n"),
            "taviko: WELCOME.ANS not deleted\n");
  // 90h is É in code page 437.
  EXPECT_EQ(ErrorOutputLine("taviko", "CAF\x90.ANS", "\r\n"), "taviko: CAF\xC3\x89.ANS\r\n");
}

}  // namespace
}  // namespace taviko
