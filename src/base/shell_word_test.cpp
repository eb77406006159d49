/*
 * Compares words with their expected shell form, both those that stay bare and those that need
 * quotes.
 */
#include "base/shell_word.h"

#include <gtest/gtest.h>

namespace taviko {
namespace {

TEST(ShellWordTest, QuotesOnlyWhatTheShellWouldReadOtherwise) {
  struct Case {
    const char* word;
    const char* shell_word;
  };
  // The expected texts are C++ literals, so each doubled backslash is one backslash in the result.
  const Case cases[] = {
      {"/srv/bbs/TAVIKO.CFG", "/srv/bbs/TAVIKO.CFG"},
      {"a,b:c@d%e+f_g-h", "a,b:c@d%e+f_g-h"},
      {"", "''"},
      {"-rf", "'-rf'"},
      {"my screens/TAVIKO.CFG", "'my screens/TAVIKO.CFG'"},
      {"it's", "'it'\\''s'"},
      {"$(reboot)", "'$(reboot)'"},
      {"a;b", "'a;b'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellWord(c.word), c.shell_word) << c.word;
}

}  // namespace
}  // namespace taviko
