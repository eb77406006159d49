/*
 * Checks the text conversions, the command line split, the environment strings and the console
 * read rule with fixed inputs. None of the cases needs a console, a file or a real environment,
 * since the functions under test work on their arguments alone.
 */
#include "platform/win32/support.h"

#include <gtest/gtest.h>

namespace taviko {
namespace {

TEST(CommandTailOfTest, TextAfterTheProgramNameAsTyped) {
  struct Case {
    std::wstring_view command_line;
    std::wstring_view tail;
  };
  const Case cases[] = {
      {L"taviko", L""},
      {L"taviko   ", L""},
      {L"taviko FOO.CFG", L"FOO.CFG"},
      {L"taviko\tFOO.CFG", L"FOO.CFG"},
      {L"taviko   a  b  ", L"a  b  "},
      {L"\"C:\\Program Files\\taviko.exe\" my.cfg", L"my.cfg"},
      {L"\"C:\\Program Files\\taviko.exe\"", L""},
      {L"\"C:\\t.exe\"x.cfg", L"x.cfg"},
      {L"\"C:\\unclosed quote x.cfg", L""},
      {L"C:\\taviko.exe \"a b\" \"c", L"\"a b\" \"c"},
      {L"", L""},
  };
  // The message gives the length of the command line, which helps to find the failing row of the
  // table.
  for (const Case& c : cases)
    EXPECT_EQ(CommandTailOf(c.command_line), c.tail) << std::wstring(c.command_line).size();
}

TEST(Cp437WideTest, NamesKeepLowBytesAndMapHighBytesToTheirGlyphs) {
  // Byte 01h must stay a control code here, although code page 437 also has a glyph for it.
  EXPECT_EQ(Cp437ToWide("A\x01~"), L"A\x01~");
  EXPECT_EQ(Cp437ToWide("\x81\xE1\xDB"), L"\x00FC\x00DF\x2588");
  bool complete = false;
  EXPECT_EQ(WideToCp437(L"\x00FC\x00DF\x2588z", '?', &complete), "\x81\xE1\xDBz");
  EXPECT_TRUE(complete);
  // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part of
  // the escape before it.
  EXPECT_EQ(WideToCp437(L"a\x0416"
                        L"b",
                        '_', &complete),
            "a_b");  // Cyrillic Zhe
  EXPECT_FALSE(complete);
}

TEST(Utf8WideTest, RoundTrip) {
  // The sample has a two-byte and a three-byte sequence, so byte counts and UTF-16 lengths differ.
  std::string utf8 = "C:\\Users\\J\xC3\xBCrgen\\\xE2\x96\x88";
  EXPECT_EQ(Utf8ToWide(utf8), L"C:\\Users\\J\x00FCrgen\\\x2588");
  EXPECT_EQ(WideToUtf8(Utf8ToWide(utf8)), utf8);
  EXPECT_EQ(Utf8ToWide(""), L"");
}

TEST(ProgramEnvironmentStringTest, NamesInUpperCaseValuesAsTheyAre) {
  EXPECT_EQ(ProgramEnvironmentString(L"ComSpec=C:\\Windows\\cmd.exe"),
            "COMSPEC=C:\\Windows\\cmd.exe");
  // The value holds an equals sign too, and only the part before the separating one may change.
  EXPECT_EQ(ProgramEnvironmentString(L"=C:=C:\\work"), "=C:=C:\\work");
  EXPECT_EQ(ProgramEnvironmentString(L"path=a=b"), "PATH=a=b");
  EXPECT_EQ(ProgramEnvironmentString(L"novalue"), "NOVALUE");
}

TEST(ClassifyConsoleReadTest, ACtrlCReadIsReadAgainNotTheEndOfInput) {
  EXPECT_EQ(ClassifyConsoleRead(true, 0, ERROR_OPERATION_ABORTED), ConsoleReadEnd::kInterrupted);
  EXPECT_EQ(ClassifyConsoleRead(false, 0, ERROR_OPERATION_ABORTED), ConsoleReadEnd::kInterrupted);
  EXPECT_EQ(ClassifyConsoleRead(true, 0, ERROR_SUCCESS), ConsoleReadEnd::kEndOfInput);
  EXPECT_EQ(ClassifyConsoleRead(true, 3, ERROR_SUCCESS), ConsoleReadEnd::kData);
  // Characters that did arrive count as data even when the abort code is set, so no input is lost.
  EXPECT_EQ(ClassifyConsoleRead(true, 3, ERROR_OPERATION_ABORTED), ConsoleReadEnd::kData);
  EXPECT_EQ(ClassifyConsoleRead(false, 0, ERROR_INVALID_HANDLE), ConsoleReadEnd::kFailed);
}

}  // namespace
}  // namespace taviko
