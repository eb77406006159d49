#include "base/command_options.h"

#include <gtest/gtest.h>

#include <string>

namespace taviko {
namespace {

TEST(ReadTailOptionTest, ReadsTheFirstWordAsGnuGetoptDoes) {
  struct Case {
    const char* tail;
    bool slash_help;
    OptionRequest request;
    const char* complaint;
    std::size_t rest;
  };
  using R = OptionRequest;
  const Case cases[] = {
      {"", false, R::kNone, "", 0},
      {"TAVIKO.CFG", false, R::kNone, "", 0},
      {"-", false, R::kNone, "", 0},  // an operand, as for cat -
      {"--help", false, R::kHelp, "", 0},
      {"  --help \r junk", false, R::kHelp, "", 0},
      {"--help x", false, R::kHelp, "", 0},
      {"--he", false, R::kHelp, "", 0},
      {"--h", false, R::kHelp, "", 0},
      {"--version", false, R::kVersion, "", 0},
      {"--v", false, R::kVersion, "", 0},
      {"--verbose", false, R::kUnrecognized, "unrecognized option '--verbose'", 0},
      {"--helpme", false, R::kUnrecognized, "unrecognized option '--helpme'", 0},
      {"--HELP", false, R::kUnrecognized, "unrecognized option '--HELP'", 0},
      {"--word=1 x", false, R::kUnrecognized, "unrecognized option '--word=1'", 0},
      {"--help=yes", false, R::kUnrecognized, "option '--help' doesn't allow an argument", 0},
      {"--vers=2", false, R::kUnrecognized, "option '--version' doesn't allow an argument", 0},
      {"--=x", false, R::kUnrecognized, "unrecognized option '--=x'", 0},
      {"-h", true, R::kUnrecognized, "invalid option -- 'h'", 0},
      {"-xyz", false, R::kUnrecognized, "invalid option -- 'x'", 0},
      {"--", false, R::kNone, "", 2},
      {" --  -X.CFG", false, R::kNone, "", 5},
      {"-- --help", false, R::kNone, "", 3},
      {"/?", true, R::kHelp, "", 0},
      {" /? \r", true, R::kHelp, "", 0},
      {"/?", false, R::kNone, "", 0},  // a name on POSIX
      {"/? X", true, R::kNone, "", 0},
      {"\t--help", false, R::kNone, "", 0},  // a leading tab stays in a name
      {"A.CFG --help", false, R::kNone, "", 0},
  };
  for (const Case& c : cases) {
    TailOption option = ReadTailOption(c.tail, c.slash_help);
    EXPECT_EQ(option.request, c.request) << "[" << c.tail << "]";
    EXPECT_EQ(option.complaint, c.complaint) << "[" << c.tail << "]";
    EXPECT_EQ(option.rest, c.rest) << "[" << c.tail << "]";
  }
}

TEST(ReadTailOptionTest, TheComplaintReadsAsGnuProgramsWriteIt) {
  EXPECT_EQ(BadOptionText("taviko", "unrecognized option '--word'", "\r\n"),
            "taviko: unrecognized option '--word'\r\n"
            "Try 'taviko --help' for more information.\r\n");
}

}  // namespace
}  // namespace taviko
