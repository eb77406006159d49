/*
 * Checks both naming functions against tables, each run by one loop that prints the inputs of a
 * failing row, so a new case needs only a new row.
 */
#include "command/target_names.h"

#include <gtest/gtest.h>

namespace taviko {
namespace {

TEST(ApplyNameTemplateTest, QuestionMarksTakeTheirPlaceAndStarsTheRest) {
  // Each row holds template, source name and expected name. In "?X?.*" on "ABCDE.TXT" the question
  // marks take places 0 and 2, giving "AXC", and the rest of the name is lost.
  const std::array<std::string, 3> cases[] = {
      {"*.BAK", "LOGO1.GIF", "LOGO1.BAK"},
      {"LOGO.*", "LOGO3.GIF", "LOGO.GIF"},
      {"LOGO.*", "LOGO3", "LOGO"},
      {"*.*", "README", "README"},
      {"*", "NOTES.TXT", "NOTES.TXT"},
      {"?X?.*", "ABCDE.TXT", "AXC.TXT"},
      {"NEW?????.T?T", "OLD.TXT", "NEW.TXT"},
      {"A*B.TXT", "XYZ.DOC", "AYZ.TXT"},
      {"LOGO.", "LOGO3.GIF", "LOGO"},
  };
  for (const auto& [pattern, source, result] : cases)
    EXPECT_EQ(ApplyNameTemplate(pattern, source), result) << pattern << " " << source;
}

TEST(NewHostNameTest, UpperCaseWritingTakesTheSourcesCaseOtherwiseTheWrittenOne) {
  struct Case {
    // `host` is the expected result, the others are the arguments in order.
    std::string dos_name, written, source_host, host;
  };
  // "abcdefghijkl" has no dot, so the extension IJK finds no donor part and takes the case of the
  // final l. In the "CAF\x90" row only the ASCII letters are lowered; byte 0x90 is no letter to
  // the case rules and stays a capital.
  const Case cases[] = {
      {"LOGO.GIF", "LOGO.GIF", "logo1.gif", "logo.gif"},
      {"LOGO.GIF", "LOGO.GIF", "LOGO1.GIF", "LOGO.GIF"},
      {"WELCOME.ANS", "WELCOME.ANS", "Welcome2.ans", "Welcome.ans"},
      {"LOGO.GIF", "LOGO.*", "Logo3.GIF", "Logo.GIF"},
      {"README", "README", "readme1", "readme"},
      {"README.", "README.", "readme1", "readme"},
      {"LOGO.GIF", "Logo.gif", "LOGO1.GIF", "Logo.gif"},
      {"ABCDEFGH.IJK", "abcdefghijkl", "X.TXT", "abcdefgh.ijk"},
      {"NOTES.BAK", "*.BAK", "notes.txt", "notes.bak"},
      {"NOTES.BAK", "*.bak", "NOTES.TXT", "notes.bak"},
      {"A1B2.TXT", "A1B2.TXT", "a1b2.txt", "a1b2.txt"},
      {"DOCUME~1.TXT", "DOCUME~1.TXT", "Documents.txt", "Docume~1.txt"},
      {"12.345", "12.345", "678.9", "12.345"},
      {"LONGER.GIF", "LONGER.GIF", "ab.gif", "longer.gif"},
      // Code page 437 letters become the host's UTF-8 characters.
      {"CAF\x90.GIF", "CAF\x90.GIF", "logo1.gif", "caf\xC3\x89.gif"},
      {"\x84.TXT", "\x84.txt", "a.txt", "\xC3\xA4.txt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NewHostName(c.dos_name, c.written, c.source_host), c.host)
        << c.dos_name << " " << c.written << " " << c.source_host;
}

}  // namespace
}  // namespace taviko
