#include "run/program_options.h"

#include <gtest/gtest.h>

#include <string>

namespace taviko {
namespace {

TEST(ProgramOptionsTest, ABadOptionIsAConfigurationOnlyWhenSuchAFileExists) {
  struct Case {
    const char* tail;
    bool slash_help;
    ProgramRequest wanted;
    const char* config_tail;
    const char* complaint;
  };
  using R = ProgramRequest;
  // The one file this directory holds whose name begins with "-".
  auto names_a_file = [](std::string_view tail) { return tail == "-KEEP.CFG"; };
  const Case cases[] = {
      {"", false, R::kRun, "", ""},
      {"MY.CFG", false, R::kRun, "MY.CFG", ""},
      {"--help", false, R::kHelp, "", ""},
      {"/?", true, R::kHelp, "", ""},
      {"/?", false, R::kRun, "/?", ""},
      {"--version", false, R::kVersion, "", ""},
      {"-KEEP.CFG", false, R::kRun, "-KEEP.CFG", ""},
      {"-h", false, R::kBadOption, "", "invalid option -- 'h'"},
      {"--verbose", false, R::kBadOption, "", "unrecognized option '--verbose'"},
      {"-- -H.CFG", false, R::kRun, "-H.CFG", ""},
      {"my.cfg --help", false, R::kRun, "my.cfg --help", ""},
  };
  for (const Case& c : cases) {
    ProgramOptions options = ParseProgramOptions(c.tail, c.slash_help, names_a_file);
    EXPECT_EQ(options.request, c.wanted) << "[" << c.tail << "]";
    EXPECT_EQ(options.config_tail, c.config_tail) << "[" << c.tail << "]";
    EXPECT_EQ(options.complaint, c.complaint) << "[" << c.tail << "]";
  }
}

TEST(ProgramOptionsTest, TheFileIsAskedAboutOnlyForABadOption) {
  int asked = 0;
  auto count = [&asked](std::string_view) {
    ++asked;
    return false;
  };
  for (const char* tail : {"", "MY.CFG", "--help", "--version", "--", "-- -X"})
    ParseProgramOptions(tail, false, count);
  EXPECT_EQ(asked, 0);
  ParseProgramOptions("-x", false, count);
  EXPECT_EQ(asked, 1);
}

TEST(ProgramOptionsTest, TheUsageNamesTheSlashOnlyWhereItWorksAndTakesTheHostsLineEnds) {
  std::string posix = UsageText(false, "\n");
  std::string dos = UsageText(true, "\r\n");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(posix.rfind("Usage: taviko [CONFIG]\n", 0), 0u);
  EXPECT_EQ(posix.find("/?"), std::string::npos);
  EXPECT_NE(dos.find("  /?, --help     display this help and exit\r\n"), std::string::npos);
  EXPECT_EQ(dos.find('\n'), dos.find("\r\n") + 1) << "every line end is CR LF";
  std::string without_returns;
  for (char c : dos)
    if (c != '\r') without_returns += c;
  // The two help lines have equal length, since "/?, " takes the place of four blanks. With the
  // carriage returns removed, the sizes must therefore agree exactly.
  EXPECT_EQ(without_returns.size(), posix.size()) << "the same text but for \"/?,\"";
  EXPECT_EQ(VersionText("\r\n"), "taviko (Taviko) " TAVIKO_VERSION "\r\n");
}

}  // namespace
}  // namespace taviko
