/*
 * Checks the three parsers on plain strings, with no file system involved. Tables and lists of
 * inputs go through one parser at a time, and a failing row prints its input, which tells the rows
 * apart. Single expectations beside them cover fields that the tables have no column for, such as
 * `bad_option`, `overwrite` and `verify`.
 */
#include "command/command_line.h"

#include <gtest/gtest.h>

namespace taviko {
namespace {

TEST(ParseInvocationTest, SlashCTakesTheRestAsOneLine) {
  struct Case {
    std::string tail;
    bool single;
    std::string line;
    std::string unknown;
  };
  // `line` shows that just one blank after /C is dropped: the two blanks in "/c  COPY" leave one
  // in front of COPY, and the blank at the end stays. "/CX" is no /C, so the whole text goes to
  // `unknown`.
  const Case cases[] = {
      {"/C COPY A B", true, "COPY A B", ""},
      {"/c  COPY  A B ", true, " COPY  A B ", ""},
      {"  /C COPY", true, "COPY", ""},
      {"/C", true, "", ""},
      {"/C ", true, "", ""},
      {"", false, "", ""},
      {"   ", false, "", ""},
      {"/CX", false, "", "/CX"},
      {"/K COPY A B", false, "", "/K COPY A B"},
  };
  for (const Case& c : cases) {
    Invocation invocation = ParseInvocation(c.tail);
    EXPECT_EQ(invocation.single_command, c.single) << c.tail;
    EXPECT_EQ(invocation.command_line, c.line) << c.tail;
    EXPECT_EQ(invocation.unknown, c.unknown) << c.tail;
  }
}

TEST(ParseInvocationTest, HelpAndVersionStandAlone) {
  for (const char* help : {"/?", "--help", "  /? ", " --help"}) {
    Invocation invocation = ParseInvocation(help);
    EXPECT_TRUE(invocation.usage) << help;
    EXPECT_FALSE(invocation.single_command) << help;
  }
  EXPECT_TRUE(ParseInvocation(" --version ").version);
  // "/?" counts only when it stands alone; after /C it belongs to the command line, as the
  // expectation below the loop shows.
  for (const char* other : {"/C /?", "/? X", "--helpme", "-h"}) {
    Invocation invocation = ParseInvocation(other);
    EXPECT_FALSE(invocation.usage || invocation.version) << other;
  }
  EXPECT_EQ(ParseInvocation("/C /?").command_line, "/?");
  EXPECT_EQ(ParseInvocation("-h").bad_option, "invalid option -- 'h'");
  EXPECT_EQ(ParseInvocation("--word /C COPY A B").bad_option, "unrecognized option '--word'");
  EXPECT_EQ(ParseInvocation("--he").usage, true);
  // "--" ends the options and is cut off, so /C is read as if the tail began there.
  Invocation after_dashes = ParseInvocation("-- /C COPY A B");
  EXPECT_TRUE(after_dashes.single_command);
  EXPECT_EQ(after_dashes.command_line, "COPY A B");
}

TEST(SplitCommandTest, TheWordEndsAtADelimiterOrASlash) {
  // `rest` keeps the character that ended the word, so nothing of the line is lost but the blanks
  // in front.
  const std::array<std::string, 3> cases[] = {
      {"copy a b", "COPY", " a b"},
      {"  Copy/B a b", "COPY", "/B a b"},
      {"COPY,A,B", "COPY", ",A,B"},
      {"EXIT", "EXIT", ""},
      {"", "", ""},
  };
  for (const auto& [line, command, rest] : cases) {
    CommandWords words = SplitCommand(line);
    EXPECT_EQ(words.command, command) << line;
    EXPECT_EQ(words.rest, rest) << line;
  }
}

TEST(ParseCopyArgumentsTest, NamesSwitchesAndErrors) {
  struct Case {
    std::string rest;
    std::vector<std::string> names;
    std::string error;
  };
  // The names are compared even where an error is set, since they are collected before the error
  // is decided. "A B C D" complains of C, the first name too many, and the quotes turn "/Y" into a
  // name.
  const Case cases[] = {
      {" A.TXT B.TXT", {"A.TXT", "B.TXT"}, ""},
      {"\tA.TXT;B.TXT", {"A.TXT", "B.TXT"}, ""},
      {"A.TXT=B.TXT", {"A.TXT", "B.TXT"}, ""},
      {"/A A.TXT /b B.TXT /V /y /-Y", {"A.TXT", "B.TXT"}, ""},
      {"A.TXT/B/V B.TXT/Y", {"A.TXT", "B.TXT"}, ""},
      {"C:/ART/LOGO1.GIF C:/ART/LOGO.GIF", {"C:/ART/LOGO1.GIF", "C:/ART/LOGO.GIF"}, ""},
      {"/srv/art/x.gif /srv/x", {"/srv/art/x.gif", "/srv/x"}, ""},
      {"\"MY FILE.TXT\" \"/Y\"", {"MY FILE.TXT", "/Y"}, ""},
      {"A.TXT", {"A.TXT"}, ""},
      {"A.TXT /Z", {"A.TXT"}, "Invalid switch - /Z"},
      {"A.TXT /-Q", {"A.TXT"}, "Invalid switch - /-Q"},
      {"/Y", {}, "Required parameter missing"},
      {"", {}, "Required parameter missing"},
      {"A B C D", {"A", "B", "C", "D"}, "Too many parameters - C"},
  };
  for (const Case& c : cases) {
    CopyArguments arguments = ParseCopyArguments(c.rest);
    EXPECT_EQ(arguments.names, c.names) << c.rest;
    EXPECT_EQ(arguments.error, c.error) << c.rest;
  }
  // Of two contrary switches the later one wins.
  EXPECT_EQ(ParseCopyArguments("A B /Y").overwrite, true);
  EXPECT_EQ(ParseCopyArguments("A B /Y /-Y").overwrite, false);
  EXPECT_TRUE(ParseCopyArguments("A B /v").verify);
}

}  // namespace
}  // namespace taviko
