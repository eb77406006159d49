/*
 * Checks which command tails count as an option and how the usage and version texts adapt to the
 * host. The tails go through one table; the texts are compared between a POSIX and a DOS form.
 */
#include "run/program_options.h"

#include <gtest/gtest.h>

#include <string>

namespace taviko {
namespace {

TEST(ProgramOptionsTest, OnlyAWholeTailOfOneOptionAsksForIt) {
  struct Case {
    const char* tail;
    bool slash_help;
    ProgramRequest wanted;
  };
  const Case cases[] = {
      {"--help", false, ProgramRequest::kHelp},
      {"  --help ", false, ProgramRequest::kHelp},
      {" --help\r", false, ProgramRequest::kHelp},  // a DOS command tail ends in CR
      {"--version", false, ProgramRequest::kVersion},
      {"/?", true, ProgramRequest::kHelp},
      {" /?\r", true, ProgramRequest::kHelp},
      {"--help", true, ProgramRequest::kHelp},
      {"/?", false, ProgramRequest::kRun},  // a name on POSIX
      {"", false, ProgramRequest::kRun},
      {"-h", true, ProgramRequest::kRun},
      {"--HELP", false, ProgramRequest::kRun},
      {"--help x", false, ProgramRequest::kRun},
      {"--helpme", false, ProgramRequest::kRun},
      {"/? X", true, ProgramRequest::kRun},
      {"my.cfg --help", false, ProgramRequest::kRun},
      {"\t--help", false, ProgramRequest::kRun},  // a leading tab stays in a name
  };
  // The loop uses EXPECT, so one wrong row does not stop the others, and the message shows the
  // tail and the flag of the row that failed.
  for (const Case& c : cases)
    EXPECT_EQ(ParseProgramRequest(c.tail, c.slash_help), c.wanted)
        << "[" << c.tail << "] " << c.slash_help;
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
