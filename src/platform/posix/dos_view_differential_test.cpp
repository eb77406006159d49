// The DOS view against a plain reading of the same directories: over random
// trees (fixed seeds, so that a failure comes back), every lookup, listing,
// target and pattern match gives what reading everything afresh gives,
// also after the view's own deletions and creations.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "base/dos_names.h"
#include "base/upper_case.h"
#include "platform/file_system.h"
#include "platform/posix/dos_view.h"
#include "testing/posix/reference_dos_view.h"
#include "testing/posix/temp_tree.h"

namespace taviko {
namespace {

std::string Describe(const DosEntry& e) {
  return e.dos_name + "|" + e.host_name + "|" + e.host_path + "|" + (e.is_directory ? "d" : "-") +
         (e.hidden ? "h" : "-") + (e.system ? "s" : "-") + (e.read_only ? "r" : "-") +
         (e.link ? "l" : "-");
}
std::string Describe(const std::optional<DosEntry>& e) { return e ? Describe(*e) : "none"; }
std::string Describe(const std::optional<std::vector<DosEntry>>& entries) {
  if (!entries) return "none";
  std::string text;
  for (const DosEntry& e : *entries) text += Describe(e) + "\n";
  return text;
}
std::string Describe(const std::optional<DosTarget>& t) {
  return t ? t->host_directory + "|" + t->host_name + "|" + (t->exists ? "exists" : "new") : "none";
}

class RandomTree {
 public:
  RandomTree(unsigned seed, TempTree& tree) : random_(seed), tree_(tree) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(static_cast<int>(items.size()))];
  }

  std::string FlipCase(std::string name) {
    for (char& c : name) {
      if (Chance(50)) continue;
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 32);
      else if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c + 32);
    }
    return name;
  }

  // A short plain name from few letters, so that names clash often.
  std::string PlainName() {
    static const std::vector<std::string> kLetters = {"a", "b",        "A",        "B", "1",
                                                      "~", "\xC3\xA9", "\xC3\x89", "_"};
    std::string stem;
    for (int i = 1 + Below(Chance(20) ? 9 : 3); i > 0; --i) stem += Pick(kLetters);
    if (Chance(30)) return stem;
    std::string extension;
    for (int i = 1 + Below(Chance(10) ? 4 : 3); i > 0; --i) extension += Pick(kLetters);
    return stem + "." + extension;
  }

  std::string HostName() {
    static const std::vector<std::string> kOdd = {"Long File Name.txt",
                                                  "long file name.TXT",
                                                  "a b.txt",
                                                  "x.y.z",
                                                  "readme.markdown",
                                                  "ABCDEFGHIJ.txt",
                                                  "abcdefghij.TXT",
                                                  "...",
                                                  "na\xC3\xAFve\xE2\x82\xAC.txt",
                                                  "caf\xC3\xA9.ans",
                                                  "CAF\xC3\x89.ANS",
                                                  "name.",
                                                  "index.html",
                                                  "INDEX.HTM",
                                                  "ab~1",
                                                  "AB~1.TXT",
                                                  "ab~12.txt",
                                                  "Welcome.Ans",
                                                  ".taviko-copy-Ab12Cd",
                                                  ".taviko-copy-notes"};
    int kind = Below(10);
    if (kind < 5) return PlainName();
    if (kind < 7 && !made_.empty()) return FlipCase(Pick(made_));
    if (kind < 8) return "." + PlainName();
    if (kind < 9) return Pick(kOdd);
    return "long name " + std::to_string(Below(30)) + (Chance(50) ? ".txt" : "");
  }

  // Fills a directory (relative to the tree root, "" for the root) with
  // about `entries` entries: names that are taken already are given up.
  void Fill(const std::string& directory, int entries, int depth) {
    directories_.push_back(directory);
    for (int made = 0, tries = 0; made < entries && tries < 4 * entries; ++tries) {
      std::string name = HostName();
      std::string relative = directory.empty() ? name : directory + "/" + name;
      if (tree_.Exists(relative)) continue;
      ++made;
      made_.push_back(name);
      int kind = Below(20);
      if (kind < 2 && depth > 0 && directories_.size() < 12) {
        tree_.Directory(relative);
        // Often beside a spelling of it in capitals, which then holds the
        // plain form and leaves the directory an alias.
        std::string capitals = RaiseLetters(name);
        std::string beside = directory.empty() ? capitals : directory + "/" + capitals;
        if (Chance(50) && !tree_.Exists(beside)) tree_.File(beside, "x");
        Fill(relative, std::min(entries / 2, 30), depth - 1);
      } else if (kind < 3) {
        mkfifo(tree_.Path(relative).c_str(), 0644);
      } else if (kind < 4) {
        (void)!symlink(Chance(50) ? "nowhere" : made_.front().c_str(),
                       tree_.Path(relative).c_str());
      } else {
        tree_.File(relative, "x", Chance(15) ? 0444 : 0644);
      }
    }
  }

  const std::vector<std::string>& directories() const { return directories_; }
  // A directory of the tree, the root (the largest) half of the time.
  std::string SomeDirectory() { return Chance(50) ? directories_[0] : Pick(directories_); }

 private:
  std::mt19937 random_;
  TempTree& tree_;
  std::vector<std::string> made_;
  std::vector<std::string> directories_;
};

// The DOS path of a host directory below the root, as the reference sees it;
// nullopt when some component is not seen.
std::optional<std::string> DosPathOf(const ReferenceDosView& reference,
                                     const std::string& relative) {
  std::string dos = "C:";
  std::string host;
  std::size_t start = 0;
  while (start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    std::optional<std::vector<DosEntry>> entries = reference.List(dos + "\\");
    if (!entries) return std::nullopt;
    auto it = std::find_if(entries->begin(), entries->end(),
                           [&](const DosEntry& e) { return e.host_name == part; });
    if (it == entries->end()) return std::nullopt;
    dos += "\\" + it->dos_name;
    start = end + 1;
  }
  return dos;
}

class DifferentialCheck {
 public:
  DifferentialCheck(RandomTree& random, const TempTree& tree, const std::string& working)
      : random_(random), tree_(tree), working_(working) {}

  // A component to look for in a directory whose entries are known.
  std::string Component(const std::vector<DosEntry>& entries) {
    int kind = random_.Below(12);
    if (kind < 4 && !entries.empty()) return random_.FlipCase(random_.Pick(entries).dos_name);
    if (kind < 5 && !entries.empty()) return random_.Pick(entries).host_name;
    if (kind < 6 && !entries.empty()) return random_.Pick(entries).dos_name + ".";
    if (kind < 7) return random_.Chance(50) ? ".." : ".";
    if (kind < 8 && !entries.empty()) return random_.Pick(entries).dos_name + "XYZ";
    return random_.FlipCase(random_.PlainName());
  }

  std::string Pattern() {
    static const std::vector<std::string> kPieces = {"*", "?", "A", "B", "1", "~", "\x90"};
    static const std::vector<std::string> kPlain = {"A", "B", "1", "_", "\x90"};
    std::string pattern;
    if (random_.Chance(30)) {
      // No alias can match: a wildcard only in the extension.
      for (int i = 1 + random_.Below(3); i > 0; --i) pattern += random_.Pick(kPlain);
      return pattern + "." + random_.Pick(std::vector<std::string>{"*", "?", "?*", "A*", "??"});
    }
    for (int i = 1 + random_.Below(4); i > 0; --i) pattern += random_.Pick(kPieces);
    if (random_.Chance(70)) {
      pattern += ".";
      for (int i = random_.Below(4); i > 0; --i) pattern += random_.Pick(kPieces);
    }
    return pattern;
  }

  // Asks a round of questions about every directory, of the long-lived view
  // and of one made afresh. A directory whose whole listing a view has read
  // is answered from that listing, so the listing is mostly asked for last:
  // the questions before it take the ways that do without one.
  void Round(const DosView& view, int questions) {
    ReferenceDosView reference = ReferenceDosView::FromSetting("C=" + tree_.root(), working_);
    std::string fresh_working = tree_.Path(random_.SomeDirectory());
    DosView fresh = DosView::FromSetting("C=" + tree_.root(), fresh_working);
    ReferenceDosView fresh_reference =
        ReferenceDosView::FromSetting("C=" + tree_.root(), fresh_working);
    ASSERT_EQ(view.CurrentDirectory('C'), reference.CurrentDirectory('C'));
    ASSERT_EQ(fresh.CurrentDirectory('C'), fresh_reference.CurrentDirectory('C')) << fresh_working;
    for (int q = 0; q < questions; ++q) {
      bool ask_fresh = random_.Chance(50);
      const DosView& asked = ask_fresh ? fresh : view;
      std::optional<std::string> directory = DosPathOf(reference, random_.SomeDirectory());
      if (!directory) continue;
      std::optional<std::vector<DosEntry>> entries = reference.List(*directory + "\\");
      ASSERT_TRUE(entries) << *directory;
      bool list_first = random_.Chance(20);
      bool list_last = !list_first && random_.Chance(25);
      if (list_first) {
        EXPECT_EQ(Describe(asked.List(*directory + "\\")), Describe(entries)) << *directory;
      }
      Ask(asked, ask_fresh ? fresh_reference : reference, *directory, *entries);
      if (list_last) {
        EXPECT_EQ(Describe(asked.List(*directory + "\\")), Describe(entries)) << *directory;
      }
    }
  }

  // A lookup, host path and target of one path, and a pattern match.
  void Ask(const DosView& view, const ReferenceDosView& reference, const std::string& directory,
           const std::vector<DosEntry>& entries) {
    std::string path = directory + "\\" + Component(entries);
    if (random_.Chance(30)) path += "\\" + Component({});
    if (random_.Chance(20)) std::replace(path.begin(), path.end(), '\\', '/');
    if (random_.Chance(20) && directory.size() > 3 &&
        reference.CurrentDirectory('C') == directory.substr(3))
      path = path.substr(directory.size() + 1);
    EXPECT_EQ(Describe(view.Find(path)), Describe(reference.Find(path))) << path;
    EXPECT_EQ(view.HostPath(path), reference.HostPath(path)) << path;
    EXPECT_EQ(Describe(view.Target(path)), Describe(reference.Target(path))) << path;
    std::string pattern = Pattern();
    EXPECT_EQ(Describe(view.Matching(directory + "\\", pattern)),
              Describe(reference.Matching(directory + "\\", pattern)))
        << directory << "\\" << pattern;
  }

  // Deletes what a pattern selects through the file system over the view.
  void DeleteSome(FileSystem& files) {
    ReferenceDosView reference = ReferenceDosView::FromSetting("C=" + tree_.root(), working_);
    std::optional<std::string> directory = DosPathOf(reference, random_.SomeDirectory());
    if (!directory) return;
    std::string pattern = random_.Chance(50) ? Pattern() : Component(*reference.List(*directory));
    std::vector<std::string> names = files.FindFiles(*directory + "\\" + pattern);
    std::vector<std::string> expected;
    std::optional<std::vector<DosEntry>> matches = reference.Matching(*directory + "\\", pattern);
    for (const DosEntry& e : *matches)
      if (!e.hidden && (e.link || (!e.system && !e.is_directory))) expected.push_back(e.dos_name);
    EXPECT_EQ(names, expected) << *directory << "\\" << pattern;
    for (const std::string& name : names) {
      try {
        files.Delete(*directory + "\\" + name);
      } catch (...) {
      }
    }
  }

  // Creates a new file where the view says one would go, and tells it.
  void CreateSome(const DosView& view) {
    ReferenceDosView reference = ReferenceDosView::FromSetting("C=" + tree_.root(), working_);
    std::optional<std::string> directory = DosPathOf(reference, random_.SomeDirectory());
    if (!directory) return;
    std::string path = *directory + "\\" + random_.FlipCase(random_.PlainName());
    std::optional<DosTarget> target = view.Target(path);
    if (!target || target->exists || target->host_name.empty()) return;
    std::ofstream(target->HostPath()) << "new";
    view.NoteCreated(target->HostPath());
  }

 private:
  RandomTree& random_;
  const TempTree& tree_;
  std::string working_;
};

void CheckSeed(unsigned seed, int entries, int questions) {
  TempTree tree;
  RandomTree random(seed, tree);
  random.Fill("", entries, 2);
  std::string working = tree.Path(random.SomeDirectory());
  DosView view = DosView::FromSetting("C=" + tree.root(), working);
  std::unique_ptr<FileSystem> files = OpenHostFileSystem(view);
  DifferentialCheck check(random, tree, working);
  for (int round = 0; round < 4; ++round) {
    check.Round(view, questions);
    if (::testing::Test::HasFailure()) return;
    check.DeleteSome(*files);
    check.CreateSome(view);
    check.CreateSome(view);
  }
  check.Round(view, questions);
}

TEST(DosViewDifferentialTest, SmallTreesAnswerAsAPlainReading) {
  for (unsigned seed = 1; seed <= 40 && !HasFailure(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    CheckSeed(seed, 40, 60);
  }
}

TEST(DosViewDifferentialTest, LargeDirectoriesAnswerAsAPlainReading) {
  // Large enough that the view asks the host for single names instead of
  // reading the listing, and that a wildcard pass keeps only its matches.
  for (unsigned seed = 101; seed <= 101 && !HasFailure(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    CheckSeed(seed, 5000, 60);
  }
}

}  // namespace
}  // namespace taviko
