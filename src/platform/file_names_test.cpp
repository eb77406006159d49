/*
 * Checks NormaliseFileName against a table of names and then against the path length limit. Each
 * table row holds a name and either the expected full path and wildcard flag or the expected error
 * kind, and one parameterised test body runs them all. The length tests build deep paths from
 * components of known size, so that the results land exactly on the limit or one past it. The
 * tests share GamesCurrent, which gives each of them its own in-memory file system, so no real
 * disk is consulted.
 */
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include "base/run_error.h"
#include "testing/memory_file_system.h"

namespace taviko {
namespace {

struct NameCase {
  // A std::string rather than a char pointer, so that a row can carry NUL bytes inside the name;
  // such a row must pass the length explicitly, as the ten-byte "A.CFG" one does.
  std::string name;
  const char* path;  // nullptr: fails with `error`
  bool wildcard = false;
  // Read only when `path` is null, so rows expecting kBadFileName can stop after the null path.
  ErrorKind error = ErrorKind::kBadFileName;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase; without it a failing row would be printed as raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << "[" << c.name << "]"; }

// C: is current in GAMES, and D: has no directory set, so "d:logo.gif" becomes D:\LOGO.GIF. Q: is
// left out on purpose: rows rely on it being unknown.
MemoryFileSystem GamesCurrent() {
  MemoryFileSystem file_system("GAMES");
  file_system.AddDrive('D');
  return file_system;
}

class NormaliseFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NormaliseFileNameTest, GivesThePathOrFails) {
  const NameCase& c = GetParam();
  SCOPED_TRACE("name [" + c.name + "]");
  MemoryFileSystem file_system = GamesCurrent();
  if (c.path) {
    NormalisedName result = NormaliseFileName(c.name, file_system);
    EXPECT_EQ(result.path, c.path);
    EXPECT_EQ(result.has_wildcard, c.wildcard);
  } else {
    try {
      NormaliseFileName(c.name, file_system);
      // Reached only when nothing was raised; without it a wrongly accepted name would pass
      // unnoticed.
      ADD_FAILURE() << "no error for [" << c.name << "]";
    } catch (const RunError& error) {
      EXPECT_EQ(error.kind(), c.error);
    }
  }
}

// A dot put in before the 9th character counts as the name's one dot: "ABCDEFGHIJKL" becomes
// ABCDEFGH.IJK, but "ABCDEFGHI.CFG" fails because its own dot is then the second. Characters that
// would be dropped are still checked, so "ABC.DEF<" and "A.BCDE.F" fail. "Q:\A<B" has two faults
// and pins which one wins: the unknown drive.
INSTANTIATE_TEST_SUITE_P(
    Names, NormaliseFileNameTest,
    ::testing::Values(
        // The rules' own examples.
        NameCase{"TAVIKO.CFG", "C:\\GAMES\\TAVIKO.CFG"}, NameCase{"..\\X.CFG", "C:\\X.CFG"},
        NameCase{"ABCDEFGHIJKL", "C:\\GAMES\\ABCDEFGH.IJK"},
        NameCase{"WELCOME.HTML", "C:\\GAMES\\WELCOME.HTM"},
        NameCase{"MY.CFG OLD", "C:\\GAMES\\MY.CFG"},
        NameCase{"MY CFG OLD", "C:\\GAMES\\MY CFG O.LD"}, NameCase{"ABCDEFGHI.CFG", nullptr},
        NameCase{".CFG", nullptr},
        // Letter case, trailing blanks and NULs, drives.
        NameCase{"taviko.cfg", "C:\\GAMES\\TAVIKO.CFG"},
        NameCase{std::string("A.CFG  \0\0 ", 10), "C:\\GAMES\\A.CFG"},
        NameCase{"\\ART\\LOGO.GIF", "C:\\ART\\LOGO.GIF"},
        NameCase{"c:logo.gif", "C:\\GAMES\\LOGO.GIF"}, NameCase{"d:logo.gif", "D:\\LOGO.GIF"},
        NameCase{"D:\\ART\\LOGO.GIF", "D:\\ART\\LOGO.GIF"},
        NameCase{"Q:\\LOGO.GIF", nullptr, false, ErrorKind::kDeviceUnavailable},
        NameCase{"1:LOGO.GIF", nullptr, false, ErrorKind::kDeviceUnavailable},
        NameCase{"Q:\\A<B", nullptr, false, ErrorKind::kDeviceUnavailable},
        NameCase{"C:", "C:\\GAMES\\"},
        // Two separators at the start: no drive, no directory.
        NameCase{"\\\\SERVER\\SHARE\\x.cfg", "\\\\SERVER\\SHARE\\X.CFG"},
        NameCase{"//server/a.b", "//SERVER/A.B"}, NameCase{"\\\\SERVER\\..\\X", "\\\\X"},
        // ".." never climbs out of the two-separator root onto a drive.
        NameCase{"\\\\..\\X.CFG", nullptr}, NameCase{"//../X.CFG", nullptr},
        // Separators stay as written, doubled ones too.
        NameCase{"ART/LOGO.GIF", "C:\\GAMES\\ART/LOGO.GIF"},
        NameCase{"C:\\ART\\\\LOGO.GIF", "C:\\ART\\\\LOGO.GIF"}, NameCase{"C:\\ART\\", "C:\\ART\\"},
        // Dot components.
        NameCase{".\\X.CFG", "C:\\GAMES\\X.CFG"}, NameCase{"C:\\A\\B\\..\\..\\X", "C:\\X"},
        NameCase{"C:\\A\\.", "C:\\A\\"}, NameCase{"..", "C:\\"}, NameCase{"..\\..\\X.CFG", nullptr},
        NameCase{"C:\\..", nullptr}, NameCase{"...", nullptr}, NameCase{"..X", nullptr},
        NameCase{".X\\A", nullptr}, NameCase{"A.B.C", nullptr}, NameCase{"A.BCDE.F", nullptr},
        NameCase{"FOO.", "C:\\GAMES\\FOO."},
        // Blanks.
        NameCase{" X.CFG", nullptr}, NameCase{"C:\\ X\\A", nullptr},
        NameCase{"A B.C D", "C:\\GAMES\\A B.C D"},
        // Forbidden characters, the tab among them.
        NameCase{"\tX.CFG", nullptr}, NameCase{"A+B", nullptr}, NameCase{"A,B", nullptr},
        NameCase{"A;B", nullptr}, NameCase{"A=B", nullptr}, NameCase{"A[B]", nullptr},
        NameCase{"A|B", nullptr}, NameCase{"A\"B", nullptr}, NameCase{"C:\\A:B", nullptr},
        NameCase{"ABC.DEF<", nullptr},
        // Wildcards: only the last component's are reported.
        NameCase{"*.CFG", "C:\\GAMES\\*.CFG", true},
        NameCase{"C:\\SCREENS\\WELCOME.*", "C:\\SCREENS\\WELCOME.*", true},
        NameCase{"W?LCOME", "C:\\GAMES\\W?LCOME", true},
        NameCase{"A*\\B.CFG", "C:\\GAMES\\A*\\B.CFG", false},
        NameCase{"A*\\", "C:\\GAMES\\A*\\", false},
        // A directory component of nine characters is split too.
        NameCase{"C:\\SCREENSXY\\WELCOME.ANS", "C:\\SCREENSX.Y\\WELCOME.ANS"},
        NameCase{"C:\\LONGSTEMXX.ANS", nullptr}, NameCase{"", "C:\\GAMES\\"}));

// Components of nine characters; after "C:\GAMES\" thirteen make 126.
std::string Deep(int components = 13) {
  std::string name;
  // Eight letters need no inserted dot, so each component stays at nine characters with its
  // separator.
  for (int i = 0; i < components; ++i) name += "AAAAAAAA\\";
  return name;
}

TEST(NormaliseFileNameLengthTest, TakesUpTo129CharactersWithDriveAndDirectory) {
  MemoryFileSystem file_system = GamesCurrent();
  // 126 + 3 = 129, the longest path accepted; the fourth letter below makes 130.
  EXPECT_EQ(NormaliseFileName(Deep() + "ABC", file_system).path.size(), 129u);
  try {
    NormaliseFileName(Deep() + "ABCD", file_system);
    ADD_FAILURE() << "a path of 130 characters was taken";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kBadFileName);
  }
}

TEST(NormaliseFileNameLengthTest, DroppedExtensionCharactersDoNotCount) {
  MemoryFileSystem file_system = GamesCurrent();
  // 9 + 12 * 9 = 117, and ABCDEFGH.IJK adds 12 for 129. With the whole extension it would be 134,
  // so this fails if the length is measured before the cut.
  EXPECT_EQ(NormaliseFileName(Deep(12) + "ABCDEFGH.IJKLMNOP", file_system).path.size(), 129u);
}

}  // namespace
}  // namespace taviko
