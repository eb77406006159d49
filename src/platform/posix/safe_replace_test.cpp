#include "platform/safe_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/name_owner.h"

namespace taviko {
namespace {

namespace fs = std::filesystem;

// Makes the process bound by permission bits as an ordinary user is: root
// gives up the capabilities that pass over them. False when that fails.
bool DropPermissionOverride() {
  if (geteuid() != 0) return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned drop = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
  data[0].effective &= ~drop;
  data[0].permitted &= ~drop;
  data[0].inheritable &= ~drop;
  return syscall(SYS_capset, &header, data) == 0;
}

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/taviko-replace-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Put(const std::string& name, const std::string& content) {
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  // Every name in the directory, so that a left-over temporary file shows.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  WriteOutcome Replace(const std::string& name, const std::vector<std::string>& sources) {
    std::vector<std::string> paths;
    for (const std::string& source : sources) paths.push_back(Path(source));
    return ReplaceSafely(dir_.string(), name, paths);
  }

  fs::path dir_;
};

TEST_F(ReplaceFileTest, ReplacesTheTargetWholeAndKeepsItsPermissions) {
  Put("logo.gif", "old content");
  Put("logo2.gif", std::string(300000, 'n'));
  chmod(Path("logo.gif").c_str(), 04750);
  struct stat before {};
  stat(Path("logo2.gif").c_str(), &before);
  EXPECT_EQ(Replace("logo.gif", {"logo2.gif"}), WriteOutcome::kDone);
  EXPECT_EQ(Get("logo.gif"), std::string(300000, 'n'));
  struct stat after {};
  stat(Path("logo.gif").c_str(), &after);
  EXPECT_EQ(after.st_mode & 07777, 0750u) << "the set-user-ID bit is not carried over";
  EXPECT_EQ(Names(), (std::vector<std::string>{"logo.gif", "logo2.gif"}));
  struct stat source_after {};
  stat(Path("logo2.gif").c_str(), &source_after);
  EXPECT_EQ(source_after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(ReplaceFileTest, CreatesANewTargetWithTheUmasksPermissionsAndJoinsSources) {
  Put("a", "first,");
  Put("b", "second");
  mode_t mask = umask(022);
  WriteOutcome outcome = Replace("joined.txt", {"a", "b"});
  umask(mask);
  EXPECT_EQ(outcome, WriteOutcome::kDone);
  EXPECT_EQ(Get("joined.txt"), "first,second");
  struct stat status {};
  stat(Path("joined.txt").c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST_F(ReplaceFileTest, AnUnreadableSourceLeavesTheTargetAndNoTemporaryFile) {
  Put("logo.gif", "old");
  fs::create_directory(Path("dir"));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  for (const char* source : {"missing", "dir", "fifo"}) {
    EXPECT_EQ(Replace("logo.gif", {source}), WriteOutcome::kSourceUnreadable) << source;
    EXPECT_EQ(Get("logo.gif"), "old");
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"dir", "fifo", "logo.gif"}));
}

// A link of the target's name is replaced by the new file; what it leads
// to is never written, whatever it is.
TEST_F(ReplaceFileTest, ReplacesASymbolicLinkAsALinkNeverWritingThroughIt) {
  fs::create_directory(Path("real"));
  Put("real/logo.gif", "old");
  Put("new", "new");
  ASSERT_EQ(mkfifo(Path("real/pipe").c_str(), 0600), 0);
  fs::create_symlink(Path("real/logo.gif"), Path("to-file"));
  fs::create_symlink(Path("real"), Path("to-directory"));
  fs::create_symlink(Path("real/pipe"), Path("to-pipe"));
  fs::create_symlink("/dev/null", Path("to-device"));
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  for (const char* target : {"to-file", "to-directory", "to-pipe", "to-device", "dangling"}) {
    EXPECT_EQ(Replace(target, {"new"}), WriteOutcome::kDone) << target;
    EXPECT_FALSE(fs::is_symlink(Path(target))) << target;
    EXPECT_EQ(Get(target), "new") << target;
  }
  EXPECT_EQ(Get("real/logo.gif"), "old");
  EXPECT_FALSE(fs::exists(Path("nowhere")));
  std::vector<std::string> in_real;
  for (const auto& entry : fs::directory_iterator(Path("real")))
    in_real.push_back(entry.path().filename().string());
  std::sort(in_real.begin(), in_real.end());
  EXPECT_EQ(in_real, (std::vector<std::string>{"logo.gif", "pipe"}));
}

// A new file is never more readable than what it was made from: it takes
// the sources' bits (those all of them have) less the umask, as cp does.
TEST_F(ReplaceFileTest, ANewTargetTakesTheBitsItsSourcesShareLessTheUmask) {
  struct Case {
    std::vector<mode_t> sources;
    mode_t umask;
    mode_t expected;
  } const cases[] = {
      {{0600}, 022, 0600}, {{0644}, 022, 0644},     {{0666}, 027, 0640},
      {{0755}, 022, 0755}, {{0664, 0640}, 0, 0640}, {{06755}, 0, 0755},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::vector<std::string> sources;
    for (mode_t mode : c.sources) {
      std::string name = "source" + std::to_string(n++);
      Put(name, "x");
      ASSERT_EQ(chmod(Path(name).c_str(), mode), 0);
      sources.push_back(name);
    }
    std::string target = "target" + std::to_string(n);
    mode_t previous = umask(c.umask);
    WriteOutcome outcome = Replace(target, sources);
    umask(previous);
    ASSERT_EQ(outcome, WriteOutcome::kDone);
    struct stat status {};
    ASSERT_EQ(stat(Path(target).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.expected)
        << std::oct << c.sources[0] << " umask " << c.umask;
  }
}

TEST_F(ReplaceFileTest, ADirectoryThatMayNotBeWrittenIsAccessDenied) {
  Put("logo.gif", "old");
  Put("new", "new");
  chmod(dir_.c_str(), 0555);
  // In a child that is bound by the permission bits, also when the tests
  // run as root.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!DropPermissionOverride()) _exit(100);
    _exit(static_cast<int>(Replace("logo.gif", {"new"})));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_NE(WEXITSTATUS(status), 100) << "the child could not give up its override";
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(WriteOutcome::kAccessDenied));
  chmod(dir_.c_str(), 0755);
  EXPECT_EQ(Get("logo.gif"), "old");
}

TEST_F(ReplaceFileTest, AFileSizeLimitBelowTheSourceLeavesTheOldTarget) {
  Put("logo.gif", "old target");
  Put("big", std::string(200000, 'b'));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrepareSafeReplacement();
    struct rlimit limit {
      50000, 50000
    };
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(static_cast<int>(Replace("logo.gif", {"big"})));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(WriteOutcome::kNoSpace));
  EXPECT_EQ(Get("logo.gif"), "old target");
  EXPECT_EQ(Names(), (std::vector<std::string>{"big", "logo.gif"}));
}

TEST_F(ReplaceFileTest, TargetsThatMayNotBeWrittenOverAreRefusedAndLeftAsTheyWere) {
  Put("new", "new");
  Put("locked.gif", "locked");
  chmod(Path("locked.gif").c_str(), 0444);
  fs::create_directory(Path("folder"));
  for (const char* target : {"locked.gif", "folder"})
    EXPECT_EQ(Replace(target, {"new"}), WriteOutcome::kAccessDenied) << target;
  EXPECT_EQ(Get("locked.gif"), "locked");
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "locked.gif", "new"}));
  // A FIFO of the target's name is replaced, never opened or written into.
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  EXPECT_EQ(Replace("pipe", {"new"}), WriteOutcome::kDone);
  EXPECT_EQ(Get("pipe"), "new");
}

// A process number that no process has now: a child's that has ended.
std::uint64_t EndedProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return static_cast<std::uint64_t>(child);
}

// Another program's temporary file is removed only when its owner is
// provably gone: a process of this host that no longer runs. One of a
// running process, one of another host (however old the time in its name,
// while the file itself is new), one of the older form without an owner,
// and whatever is no temporary file of a copy all stay.
TEST_F(ReplaceFileTest, RemovesOnlyTheTemporaryFilesWhoseOwnerIsGone) {
  NameOwner me = ThisProcessOwner();
  pid_t running = fork();
  if (running == 0) {
    pause();
    _exit(0);
  }
  NameOwner gone{me.host, EndedProcess(), me.made};
  NameOwner alive{me.host, static_cast<std::uint64_t>(running), me.made};
  NameOwner away{"another-host", 12, me.made - 3600};
  const std::string stale = TemporaryName(gone, "Stale1");
  const std::string unreadable = TemporaryName(gone, "Stale2");
  Put("new", "new");
  Put(stale, "left by a killed copy");
  Put(unreadable, "left by a killed copy");
  chmod(Path(unreadable).c_str(), 0200);
  Put(TemporaryName(alive, "Busy01"), "being written");
  Put(TemporaryName(away, "Away01"), "being written elsewhere");
  Put(".taviko-copy-Older1", "of the older form");
  Put(".taviko-copy-notes", "not a name the copies make");
  fs::create_directory(Path(TemporaryName(gone, "Dir001")));
  EXPECT_EQ(Replace("logo.gif", {"new"}), WriteOutcome::kDone);
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  EXPECT_EQ(Get("logo.gif"), "new");
  std::vector<std::string> expected{TemporaryName(alive, "Busy01"),
                                    TemporaryName(away, "Away01"),
                                    TemporaryName(gone, "Dir001"),
                                    ".taviko-copy-Older1",
                                    ".taviko-copy-notes",
                                    "logo.gif",
                                    "new"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(), expected);
}

// Names planted where the copies once put their temporary files (links to
// a file of someone else's) neither stop a copy nor are written through.
TEST_F(ReplaceFileTest, PlantedTemporaryNamesNeitherStopACopyNorAreFollowed) {
  Put("new", "new");
  Put("victim", "not to be touched");
  for (int i = 0; i < 1000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, ".taviko-copy-%06d", i);
    fs::create_symlink(Path("victim"), Path(name));
  }
  for (int round = 0; round < 3; ++round)
    EXPECT_EQ(Replace("logo.gif", {"new"}), WriteOutcome::kDone);
  EXPECT_EQ(Get("logo.gif"), "new");
  EXPECT_EQ(Get("victim"), "not to be touched");
  EXPECT_EQ(Names().size(), 1003u);
}

// A copy killed while its temporary file has a name leaves it (where the
// file system makes files without a name, nothing); the next copy removes
// it, its owner being gone.
TEST_F(ReplaceFileTest, AKilledCopyLeavesATemporaryFileThatTheNextCopyRemoves) {
  Put("logo.gif", "old");
  Put("new", "new");
  Put("big", std::string(200000, 'b'));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The copy stops in the middle, where the file size limit is reached.
    PrepareSafeReplacement();
    signal(SIGXFSZ, [](int) { raise(SIGSTOP); });
    struct rlimit limit {
      50000, 50000
    };
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(static_cast<int>(Replace("logo.gif", {"big"})));
  }
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  bool stopped = WIFSTOPPED(status);
  std::vector<std::string> while_stopped = Names();
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  ASSERT_TRUE(stopped) << "the copy ended without reaching the limit";
  if (while_stopped.size() == 4u) {
    std::optional<NameOwner> owner = TemporaryOwner(while_stopped[0]);
    ASSERT_TRUE(owner) << while_stopped[0];
    EXPECT_EQ(owner->pid, static_cast<std::uint64_t>(child)) << "the name carries its owner";
  }
  EXPECT_EQ(Get("logo.gif"), "old");
  EXPECT_EQ(Replace("logo.gif", {"new"}), WriteOutcome::kDone);
  EXPECT_EQ(Names(), (std::vector<std::string>{"big", "logo.gif", "new"}));
}

}  // namespace
}  // namespace taviko
