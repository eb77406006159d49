// One read of a directory's names per process while it stays as it was,
// shared by every reader; what anyone changes is read again.
#include "platform/posix/host_directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/dos_names.h"
#include "testing/posix/temp_tree.h"

namespace taviko {
namespace {

std::vector<std::string> NamesOf(const std::string& directory) {
  std::vector<std::string> names;
  UniqueFd fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  EXPECT_TRUE(ReadDirectoryNames(fd.get(), [&](std::string_view name, unsigned char) {
    if (name != "." && name != "..") names.emplace_back(name);
  }));
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DirectoryNamesTest, ReadOnceWhileUnchangedAndAgainAfterAnyChange) {
  TempTree tree;
  tree.File("d/a.txt");
  tree.File("d/.taviko-copy-x");
  std::string d = tree.Path("d");
  using Names = std::vector<std::string>;
  struct Step {
    const char* what;
    std::function<void()> change;
    Names expected;
    int host_reads;
  };
  const std::vector<Step> steps = {
      {"first read", [] {}, {".taviko-copy-x", "a.txt"}, 1},
      {"unchanged", [] {}, {".taviko-copy-x", "a.txt"}, 0},
      {"a file created", [&] { tree.File("d/b.txt"); }, {".taviko-copy-x", "a.txt", "b.txt"}, 1},
      {"unchanged again", [] {}, {".taviko-copy-x", "a.txt", "b.txt"}, 0},
      {"a file renamed",
       [&] {
         EXPECT_EQ(std::rename(tree.Path("d/a.txt").c_str(), tree.Path("d/c.txt").c_str()), 0);
       },
       {".taviko-copy-x", "b.txt", "c.txt"},
       1},
      {"a file removed",
       [&] { EXPECT_EQ(unlink(tree.Path("d/.taviko-copy-x").c_str()), 0); },
       {"b.txt", "c.txt"},
       1},
      {"let go of", [&] { ForgetDirectoryNames(d); }, {"b.txt", "c.txt"}, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    int before = DirectoryNameReads();
    EXPECT_EQ(NamesOf(d), step.expected);
    EXPECT_EQ(DirectoryNameReads() - before, step.host_reads);
  }
}

TEST(DirectoryNamesTest, ALargeDirectoryIsNotKept) {
  TempTree tree;
  tree.Directory("big");
  for (int i = 0; i < 5000; ++i) {
    std::string path = tree.Path("big/f" + std::to_string(i));
    UniqueFd(open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  }
  int before = DirectoryNameReads();
  EXPECT_EQ(NamesOf(tree.Path("big")).size(), 5000u);
  EXPECT_EQ(NamesOf(tree.Path("big")).size(), 5000u);
  EXPECT_EQ(DirectoryNameReads() - before, 2);
}

void Touch(const std::string& path) {
  UniqueFd(open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
}

// A directory large enough for a short name to be probed rather than read.
void FillProbedDirectory(TempTree& tree, const std::string& directory) {
  tree.Directory(directory);
  for (int i = 0; i < 2000; ++i) Touch(tree.Path(directory + "/filler" + std::to_string(i)));
}

// Whatever spelling is found first, the plain form belongs to the spelling
// that sorts first, as the whole listing gives it.
TEST(HostDirectoryTest, APlainFormBelongsToItsFirstSpellingProbedOrRead) {
  TempTree tree;
  FillProbedDirectory(tree, "d");
  struct Case {
    std::vector<std::string> present;
    std::string owner;  // "" when none
  };
  const Case cases[] = {
      {{"ab.c"}, "ab.c"},
      {{"ab.c", "AB.C"}, "AB.C"},
      {{"ab.c", "Ab.c"}, "Ab.c"},
      {{"aB.c", "Ab.c"}, "Ab.c"},
      {{"ab.c", "AB.c"}, "AB.c"},
      {{"aB.C"}, "aB.C"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner.empty() ? "none" : c.owner);
    for (const std::string& name : c.present) Touch(tree.Path("d/" + name));
    for (bool listed : {false, true}) {
      HostDirectory directory(tree.Path("d"));
      if (listed) directory.All();
      std::optional<HostDirectory::Entry> found = directory.FindForm("AB.C");
      EXPECT_EQ(found ? found->host_name : "", c.owner) << (listed ? "listed" : "probed");
      if (!listed) {
        EXPECT_EQ(directory.reads(), 0);
      }
    }
    for (const std::string& name : c.present) unlink(tree.Path("d/" + name).c_str());
  }
}

// Many names asked in one directory cost no more than about one read of it:
// once their probes add up to a read, it is read, once.
TEST(HostDirectoryTest, ProbesOfManyNamesAddUpToOneRead) {
  TempTree tree;
  FillProbedDirectory(tree, "d");
  std::vector<std::string> names;
  for (char c = 'a'; c <= 'z'; ++c) {
    names.push_back(std::string("abc") + c + ".dat");
    Touch(tree.Path("d/" + names.back()));
  }
  HostDirectory directory(tree.Path("d"));
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string form = names[i];
    for (char& c : form) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::optional<HostDirectory::Entry> found = directory.FindForm(form);
    EXPECT_EQ(found ? found->host_name : "", names[i]);
    if (i == 0) {
      EXPECT_EQ(directory.reads(), 0) << "the first name is probed";
    }
  }
  EXPECT_EQ(directory.reads(), 1);
}

// The owner of a plain form is looked for among host names as long as the
// form in host bytes: every byte that folds has host bytes as long as those
// of what it folds to.
TEST(HostDirectoryTest, FoldingKeepsTheLengthInHostBytes) {
  for (int c = 1; c < 256; ++c) {
    std::string byte(1, static_cast<char>(c));
    std::string folded(1, FoldNameByte(byte[0]));
    EXPECT_EQ(Cp437ToHostName(byte).size(), Cp437ToHostName(folded).size()) << c;
  }
}

TEST(HostDirectoryTest, ProbesWeighAsFailedLookupsCost) {
  struct Case {
    long long file_system_type;
    std::size_t probes;
    std::size_t entries;
    bool cheaper;
  };
  constexpr long long kExt4 = 0xEF53, kTmpfs = 0x01021994, kFuse = 0x65735546;
  const Case cases[] = {
      {kExt4, 4, 0, true},       {kExt4, 5, 0, false},      {kExt4, 504, 1000, true},
      {kExt4, 505, 1000, false}, {kTmpfs, 254, 1000, true}, {kTmpfs, 255, 1000, false},
      {kFuse, 254, 1000, true},  {kFuse, 255, 1000, false}, {kTmpfs, 1023, 100000, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProbingIsCheaper(c.probes, c.entries, FailedLookupsOf(c.file_system_type)), c.cheaper)
        << std::hex << c.file_system_type << std::dec << " " << c.probes << " " << c.entries;
  }
}

TEST(DirectoryNamesTest, AnUnreadableDirectoryFails) {
  EXPECT_FALSE(ReadDirectoryNames(-1, [](std::string_view, unsigned char) {}));
}

}  // namespace
}  // namespace taviko
