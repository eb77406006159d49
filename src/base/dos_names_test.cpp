/*
 * Checks the DOS name rules with fixed tables of cases and with generated directories whose
 * results are compared by a second route. Host names go in as UTF-8 bytes, while DOS forms are
 * code page 437 bytes, so the same letter is spelled differently on the two sides of a case. Lists
 * handed to AssignDosNames are in bytewise order, because alias numbers follow that order. The
 * generated lists come from fixed seeds, so a failing round comes back on the next run. No test
 * leaves state for another.
 */
#include "base/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace taviko {
namespace {

TEST(PlainDosNameTest, ValidShortNamesAreSeenAsThemselvesInUpperCase) {
  struct Case {
    std::string host_name;
    std::optional<std::string> form;
  };
  // nullopt means that the name has no plain form, not that the entry is hidden: AssignDosNames
  // would then look for an alias. A small letter without a capital in the code page keeps its own
  // byte, so \x85 stays \x85 while \x84 becomes \x8E.
  const Case cases[] = {
      {"readme.txt", "README.TXT"},
      {"README", "README"},
      {"a", "A"},
      {"ABCDEFGH.TXT", "ABCDEFGH.TXT"},
      {"$tmp!~1.(x)", "$TMP!~1.(X)"},
      {"\xC3\xA4.txt", "\x8E.TXT"},  // ä: its capital in code page 437
      {"\xC3\xA0.txt", "\x85.TXT"},  // à has no capital there
      {"ABCDEFGHI", std::nullopt},   // nine name characters
      {"a.html", std::nullopt},      // four extension characters
      {"a.b.c", std::nullopt},
      {".profile", std::nullopt},
      {"foo.", std::nullopt},
      {"my file", std::nullopt},
      {"a+b", std::nullopt},
      {"a[1]", std::nullopt},
      {"a*b", std::nullopt},
      {"a?b", std::nullopt},
      {"a\\b", std::nullopt},
      {"tab\tx", std::nullopt},
      {"\xE2\x82\xAC.txt", std::nullopt},  // the euro sign is not in code page 437
      {"\xFF.txt", std::nullopt},          // not UTF-8
      {"\xC0\xAE", std::nullopt},          // an overlong dot
  };
  for (const Case& c : cases) EXPECT_EQ(PlainDosName(c.host_name), c.form) << c.host_name;
}

TEST(AssignDosNamesTest, OtherNamesGetNumberedAliasesInListingOrder) {
  // Despite its name this list is not in order yet; the copy below is sorted before use.
  const std::vector<std::string> sorted = {"Documents",      "README.TXT", "a file.txt",
                                           "index.html",     "readme.txt", "welcome-1.html",
                                           "welcome-2.html", ".bashrc",    "..."};
  std::vector<std::string> listing = sorted;
  // Bytewise order puts capitals before small letters, so README.TXT comes before readme.txt and
  // is the one that keeps the plain form.
  std::sort(listing.begin(), listing.end());
  std::vector<std::string> forms = AssignDosNames(listing);
  std::map<std::string, std::string> by_host;
  // Forms come back index for index, so they are tied to their host names here and the checks need
  // not know the sorted positions.
  for (std::size_t i = 0; i < listing.size(); ++i) by_host[listing[i]] = forms[i];
  EXPECT_EQ(by_host["Documents"], "DOCUME~1");
  EXPECT_EQ(by_host["README.TXT"], "README.TXT");
  EXPECT_EQ(by_host["readme.txt"], "README~1.TXT");  // clashes with README.TXT, sorted later
  EXPECT_EQ(by_host["a file.txt"], "AFILE~1.TXT");
  EXPECT_EQ(by_host["index.html"], "INDEX~1.HTM");
  EXPECT_EQ(by_host["welcome-1.html"], "WELCOM~1.HTM");
  EXPECT_EQ(by_host["welcome-2.html"], "WELCOM~2.HTM");
  EXPECT_EQ(by_host[".bashrc"], "BASHRC~1");
  // Dots add nothing to the name part, so nothing is left before the ~ and the alias is the number
  // alone.
  EXPECT_EQ(by_host["..."], "~1");
}

TEST(AssignDosNamesTest, AliasesStepOverNamesAlreadyTaken) {
  std::vector<std::string> forms =
      AssignDosNames({"LONGFI~1.TXT", "LONGFI~3.TXT", "longfile-a.txt", "longfile-b.txt"});
  // The first long name finds 1 taken and gets 2; the second finds 1, 2 and 3 taken and gets 4.
  EXPECT_EQ(forms, (std::vector<std::string>{"LONGFI~1.TXT", "LONGFI~3.TXT", "LONGFI~2.TXT",
                                             "LONGFI~4.TXT"}));
}

TEST(AssignDosNamesTest, LongNumbersShortenTheNameAndEveryAliasIsUnique) {
  std::vector<std::string> names;
  // Counting from 10000 keeps all the numbers five digits wide, so the names are already in
  // bytewise order without a sort.
  for (int i = 0; i < 1200; ++i) names.push_back("long name " + std::to_string(10000 + i));
  std::vector<std::string> forms = AssignDosNames(names);
  EXPECT_EQ(forms[0], "LONGNA~1");
  // The name part holds eight characters in all: ~10 takes three and leaves five of LONGNAME, ~100
  // leaves four and ~1000 leaves three.
  EXPECT_EQ(forms[9], "LONGN~10");
  EXPECT_EQ(forms[99], "LONG~100");
  EXPECT_EQ(forms[999], "LON~1000");
  std::set<std::string> unique(forms.begin(), forms.end());
  EXPECT_EQ(unique.size(), forms.size());
  // An alias must itself be a valid 8.3 name in upper case. An empty form, given when no alias is
  // left, would fail here too.
  for (const std::string& form : forms) EXPECT_EQ(PlainDosName(form), form);
  // Each is the alias of its name with its number.
  for (unsigned i : {0u, 9u, 99u, 999u})
    EXPECT_EQ(AliasWithNumber(names[i], i + 1), forms[i]) << names[i];
  EXPECT_EQ(AliasWithNumber("bbs-screens", 1), "BBS-SC~1");
  EXPECT_EQ(AliasWithNumber("index.html", 2), "INDEX~2.HTM");
}

// Each character that cannot stand in a DOS name becomes one underscore, however many bytes it
// has: two three-byte characters give two. Only the last dot starts the extension, so
// "a;b=c.tar.gz" has the basis A_B_CTAR, cut to six characters before ~1.
TEST(AssignDosNamesTest, NamesWithoutCodePageFormGetUnderscores) {
  EXPECT_EQ(AssignDosNames({"\xE6\x97\xA5\xE6\x9C\xAC.txt"}), std::vector<std::string>{"__~1.TXT"});
  EXPECT_EQ(AssignDosNames({"a;b=c.tar.gz"}), std::vector<std::string>{"A_B_CT~1.GZ"});
}

TEST(MayBeAliasOfTest, AClaimedAliasMustFitTheName) {
  struct Case {
    const char* form;
    const char* host_name;
    bool fits;
  };
  // The last ~ starts the number, so C1~ODU~1 has the name part C1~ODU. The number has no leading
  // zero, and the name part must be as long as the number allows: with one digit, six characters
  // of SCREENSAVER and not five.
  const Case cases[] = {
      {"SCREEN~1", "screen saver area", true},
      {"SCREEN~7", "screen saver area", true},  // the number is not told
      {"A_B_CT~1.GZ", "a;b=c.tar.gz", true},
      {"C1~ODU~1", "c1~odument one", true},
      {"SCREEN~1", "evil", false},
      {"SCREEN~1.TXT", "screen saver area", false},
      {"SCREEN~01", "screen saver area", false},
      {"SCREEN~", "screen saver area", false},
      {"SCREEN", "screen", false},
      {"SCREE~1", "screen saver area", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MayBeAliasOf(c.form, c.host_name), c.fits) << c.form;
  // The two names with a ~ have as plain forms just what numbers 1 and 10 would make of the
  // screenshot names, so plain forms and aliases compete.
  std::vector<std::string> names = {"screen saver", "screen~1", "scree~10"};
  for (int i = 0; i < 1200; ++i) names.push_back("screenshot " + std::to_string(i));
  // Needed because the numbers differ in width: "screenshot 10" sorts before "screenshot 2".
  std::sort(names.begin(), names.end());
  std::vector<std::string> forms = AssignDosNames(names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A form that differs from the plain one, or stands where there is no plain one, must be an
    // alias.
    if (forms[i] != PlainDosName(names[i])) {
      EXPECT_TRUE(MayBeAliasOf(forms[i], names[i])) << names[i];
    }
    // None of the names has an extension, so no form in the list can fit a name that ends in .txt.
    EXPECT_FALSE(MayBeAliasOf(forms[i], "screen.txt")) << names[i];
  }
}

// The forms of a directory's names when each alias group is given its forms
// on its own, sorted as the directory is.
std::vector<std::string> FormsByGroup(const std::vector<std::string>& sorted_names) {
  std::map<std::string, std::vector<std::size_t>> members;
  // Indexes are added in rising order, so each group keeps the order of the whole directory, on
  // which its alias numbers depend.
  for (std::size_t i = 0; i < sorted_names.size(); ++i)
    members[AliasGroupOfName(sorted_names[i])].push_back(i);
  std::vector<std::string> forms(sorted_names.size());
  for (const auto& [group, indexes] : members) {
    std::vector<std::string> names;
    for (std::size_t i : indexes) names.push_back(sorted_names[i]);
    std::vector<std::string> group_forms = AssignDosNames(names);
    for (std::size_t k = 0; k < indexes.size(); ++k) {
      forms[indexes[k]] = group_forms[k];
      // The way back must hold as well: the form alone, whether an alias or a plain name with a ~,
      // leads to the group of its host name. EXPECT is used because the fatal ASSERT macros do not
      // compile in a function that returns a value.
      if (group_forms[k].find('~') != std::string::npos) {
        EXPECT_EQ(AliasGroupOfForm(group_forms[k]), group) << sorted_names[indexes[k]];
      }
    }
  }
  return forms;
}

TEST(AliasGroupTest, EachGroupAloneGivesTheFormsOfTheWholeDirectory) {
  // Few characters, so that names collide, numbers run past 9 and 99 and
  // cut the names short, and plain forms with a ~ stand in the way.
  const std::vector<std::string> pieces = {
      "a", "A",        "ab",           "s",    "S", ".",  "..", "~", "~1", " ",
      "1", "\xC3\xA9", "\xE2\x82\xAC", "\x7F", "+", "x.y"};
  unsigned seed = 7;
  auto next = [&seed] {
    // Unsigned arithmetic wraps by definition, so the sequence is the same wherever unsigned has
    // the same width.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 40; ++round) {
    std::set<std::string> unique;
    std::size_t count = 50 + next() % 400;
    // Repeated names are dropped by the set, so the loop runs until there are `count` different
    // ones, from 50 to 449.
    while (unique.size() < count) {
      std::string name;
      for (unsigned length = 1 + next() % 6; length > 0; --length)
        name += pieces[next() % pieces.size()];
      if (name != "." && name != "..") unique.insert(name);
    }
    // The set iterates in bytewise order, the listing order that both ways of assigning need.
    std::vector<std::string> names(unique.begin(), unique.end());
    ASSERT_EQ(FormsByGroup(names), AssignDosNames(names)) << "round " << round;
  }
  const std::vector<std::string> long_run = [] {
    std::vector<std::string> names = {"screen saver", "screen~1", "scree~10", "s~100"};
    for (int i = 0; i < 1200; ++i) names.push_back("screenshot" + std::to_string(i));
    std::sort(names.begin(), names.end());
    return names;
  }();
  EXPECT_EQ(FormsByGroup(long_run), AssignDosNames(long_run));
}

TEST(AliasGroupTest, TheQuickTestOfAGroupAgreesWithTheGroupOfEachName) {
  const std::vector<std::string> pieces = {"a", "s", "S",        ".",    "..",  " ",  "~",
                                           "1", "+", "\xC3\xA9", "\xFF", "x.y", "txt"};
  unsigned seed = 11;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  std::vector<std::string> names;
  // These groups are tried even if no generated name falls into them, so that answers of "no" are
  // covered too.
  std::set<std::string> groups = {"S.", "S.TXT", "~.", "_.Y"};
  for (int i = 0; i < 3000; ++i) {
    std::string name;
    for (unsigned length = 1 + next() % 6; length > 0; --length)
      name += pieces[next() % pieces.size()];
    names.push_back(name);
    groups.insert(AliasGroupOfName(name));
  }
  // Each name is tried against each group, since the quick test must neither miss a member nor
  // admit a stranger.
  for (const std::string& name : names)
    for (const std::string& group : groups)
      ASSERT_EQ(InAliasGroup(name, group), AliasGroupOfName(name) == group)
          << "'" << name << "' in " << group;
}

TEST(MatchesDosPatternTest, MatchesNameAndExtensionSeparately) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // A pattern without a dot has an empty extension, so * alone does not match README.TXT, while
  // *.* matches README because each ? may stand for the end of its part. A fixed character needs a
  // real one: A?C fails on A, and *.TXT fails on README.TX.
  const Case cases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "README", true},
      {"*", "README", true},
      {"*", "README.TXT", false},
      {"WELCOME.*", "WELCOME", true},
      {"WELCOME.*", "WELCOME.ANS", true},
      {"WELCOME.*", "WELCOME1.ANS", false},
      {"WELCOME.*", "WELCOMEX", false},
      {"WELCOME.ANS", "WELCOME.ANS", true},
      {"welcome.ans", "WELCOME.ANS", true},
      {"WELCOME.ANS", "WELCOME.ASC", false},
      {"WELCOME.", "WELCOME", true},
      {"WELCOME.", "WELCOME.ANS", false},
      {"W?LCOME.ANS", "WELCOME.ANS", true},
      {"WELCOME?.ANS", "WELCOME.ANS", true},
      {"WELCOME?.ANS", "WELCOME1.ANS", true},
      {"A??", "A", true},
      {"A??", "ABC", true},
      {"A??", "ABCD", false},
      {"A?C", "A", false},
      {"?", "AB", false},
      {"*.AN?", "X.AN", true},
      {"*.AN?", "X.ASC", false},
      {"A*B.TXT", "AXYZ.TXT", true},  // what follows * in its part is ignored
      {"*.TXT", "README.TX", false},
      {"\x82.TXT", "\x90.TXT", true},  // é and É
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(DirectoryKeyTest, PadsAndCutsBothParts) {
  EXPECT_EQ(DirectoryKey("foo."), "FOO        ");
  EXPECT_EQ(DirectoryKey("FOO"), "FOO        ");
  EXPECT_EQ(DirectoryKey("a.b"), "A       B  ");
  EXPECT_EQ(DirectoryKey("ABCDEFGHIJ.KLMN"), "ABCDEFGHKLM");
}

TEST(ParseDriveSettingTest, ReadsLettersAndDirectories) {
  using Drives = std::vector<std::pair<char, std::string>>;
  EXPECT_EQ(ParseDriveSetting("C=/srv/bbs;D=/mnt/art"),
            (Drives{{'C', "/srv/bbs"}, {'D', "/mnt/art"}}));
  // Blanks around an entry are dropped, but the one inside the directory name stays.
  EXPECT_EQ(ParseDriveSetting("c=/x; e=/my dir "), (Drives{{'C', "/x"}, {'E', "/my dir"}}));
  EXPECT_EQ(ParseDriveSetting("C=/a;C=/b"), (Drives{{'C', "/b"}}));
  EXPECT_EQ(ParseDriveSetting(";;X;1=/a;E=;F=/f"), (Drives{{'F', "/f"}}));
}

TEST(Cp437Test, HostNamesConvertBothWays) {
  // The literal is split because a hex escape takes in all the hex digits that follow: the e of
  // "Größe" would otherwise become part of \x9F.
  const std::string host =
      "Gr\xC3\xB6\xC3\x9F"
      "e \xE2\x96\x91.txt";  // Größe ░.txt
  std::optional<std::string> bytes = HostNameToCp437(host);
  // Fatal, since the lines below read the value, which must not be done on an empty optional.
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes,
            "Gr\x94\xE1"
            "e \xB0.txt");
  EXPECT_EQ(Cp437ToHostName(*bytes), host);
  EXPECT_FALSE(HostNameToCp437("\xE2\x82\xAC"));
}

TEST(SplitDosPathTest, DirectoryUpToTheLastSeparatorOrTheDrive) {
  using Parts = std::pair<std::string, std::string>;
  EXPECT_EQ(SplitDosPath("C:\\ART\\LOGO.GIF"), (Parts{"C:\\ART\\", "LOGO.GIF"}));
  EXPECT_EQ(SplitDosPath("C:/ART/LOGO.*"), (Parts{"C:/ART/", "LOGO.*"}));
  // A path that ends in a separator has an empty last component.
  EXPECT_EQ(SplitDosPath("C:\\"), (Parts{"C:\\", ""}));
  EXPECT_EQ(SplitDosPath("C:LOGO.GIF"), (Parts{"C:", "LOGO.GIF"}));
  EXPECT_EQ(SplitDosPath("LOGO.GIF"), (Parts{"", "LOGO.GIF"}));
}

TEST(DosPathComponentsTest, ComponentsBetweenEitherSeparatorWithoutEmptyOnes) {
  using Parts = std::vector<std::string>;
  EXPECT_EQ(DosPathComponents("C:\\ART\\LOGO"), (Parts{"C:", "ART", "LOGO"}));
  // Runs of separators, also mixed ones, count as one, and ".." is returned like any other
  // component without being resolved.
  EXPECT_EQ(DosPathComponents("\\ART//..\\"), (Parts{"ART", ".."}));
  EXPECT_EQ(DosPathComponents("LOGO.GIF"), (Parts{"LOGO.GIF"}));
  EXPECT_EQ(DosPathComponents("\\"), Parts{});
  EXPECT_EQ(DosPathComponents(""), Parts{});
}

}  // namespace
}  // namespace taviko

namespace taviko {
namespace {

TEST(FormOfNameTest, GivesTheOneFormANameReachesOrNone) {
  // Names here are code page 437 bytes, not UTF-8. A blank at the end looks the same as padding
  // and is accepted, but one at the front or in the middle is not.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"welcome.ans", "WELCOME.ANS"},
      {"WELCOME.ANSI", "WELCOME.ANS"},
      {"foo.", "FOO"},
      {"FOO ", "FOO"},
      {"ABCDEFGHIJ", "ABCDEFGH"},
      {"docume~1", "DOCUME~1"},
      {"A.B.C", "A.B"},
      {"caf\x82", "CAF\x90"},
      {"MY CFG", std::nullopt},
      {" FOO", std::nullopt},
      {"WELCOM?.ANS", std::nullopt},
      {".X", std::nullopt},
      {"", std::nullopt},
      {"A+B", std::nullopt}};
  for (const auto& [name, form] : cases) EXPECT_EQ(FormOfName(name), form) << name;
}

std::vector<std::string> AllSpellings(const PlainFormSpellings& spellings) {
  // The count doubles with each letter, so this suits short forms only; eleven letters would
  // already give 2048 names.
  std::vector<std::string> names;
  for (std::size_t i = 0; i < spellings.size(); ++i) names.push_back(spellings[i]);
  return names;
}

TEST(PlainFormSpellingsTest, CountInBytewiseOrderWithTheCapitalsFirst) {
  // A is the high bit and B the low one: index 1 is binary 01 and makes only B small, index 2 is
  // binary 10 and makes only A small.
  EXPECT_EQ(AllSpellings(PlainFormSpellings("A1.B")),
            (std::vector<std::string>{"A1.B", "A1.b", "a1.B", "a1.b"}));
  EXPECT_EQ(AllSpellings(PlainFormSpellings("12")), (std::vector<std::string>{"12"}));
  // Seven letters in WELCOME and three in ANS give 2^10 spellings; the digit has no small form and
  // adds none. All small is therefore 1023, and only the last letter small is 1.
  EXPECT_EQ(PlainFormSpellings("WELCOME1.ANS").size(), 1024u);
  EXPECT_EQ(PlainFormSpellings("WELCOME1.ANS")[0], "WELCOME1.ANS");
  EXPECT_EQ(PlainFormSpellings("WELCOME1.ANS").IndexOf("welcome1.ans"), 1023u);
  EXPECT_EQ(PlainFormSpellings("WELCOME1.ANS").IndexOf("WELCOME1.ANs"), 1u);
  EXPECT_EQ(PlainFormSpellings("WELCOME1.ANS").IndexOf("welcome1.an"), std::nullopt);
  EXPECT_EQ(PlainFormSpellings("WELCOME1.ANS").IndexOf("welcome2.ans"), std::nullopt);
  // Every letter that has a small form, the code page 437 capitals among
  // them: the numbering is the bytewise order, and every spelling has the
  // form as its plain form.
  const std::string form = "\x80\x8E\x8F\x90\x92\x99\x9A\xA5.Z";
  PlainFormSpellings spellings(form);
  std::vector<std::string> names = AllSpellings(spellings);
  // Eight capitals and the Z make nine letters, 2^9 spellings. Fatal, because front() must not be
  // called on an empty list.
  ASSERT_EQ(names.size(), 512u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(names.front(), Cp437ToHostName(form));
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(PlainDosName(names[i]), form) << names[i];
    EXPECT_EQ(spellings.IndexOf(names[i]), i) << names[i];
  }
}

TEST(PatternMayMatchAliasTest, OnlyPatternsOpenInTheFirstSevenCharacters) {
  // An alias keeps at most six characters before its ~, so the ~ stands in the seventh place or
  // earlier. WELCOM?.* leaves that place open. True only means that a match is not ruled out.
  for (const char* pattern : {"*.*", "*", "W*.ANS", "WELCOM?.*", "?", "AB~1.TXT", "WELCOM~*"})
    EXPECT_TRUE(PatternMayMatchAlias(pattern)) << pattern;
  // WELCOME?.* has an E fixed in the seventh place, so its open eighth does not help; LOGO ends
  // before any ~ could come.
  for (const char* pattern : {"WELCOME.*", "WELCOME?.*", "WELCOMES.?", "LOGO.GIF"})
    EXPECT_FALSE(PatternMayMatchAlias(pattern)) << pattern;
}

}  // namespace
}  // namespace taviko
