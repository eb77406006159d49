/*
 * Pins the exact wording of the configuration failure texts, since users read them as they stand.
 * The first test sends failures through ConfigFailureReason with two sets of host habits, one that
 * names a repair command and one that names none. The second gives LongNameHint aliases written by
 * hand, then asks ConfigNotFoundHint about files in a memory file system.
 */
#include "run/config_failure.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/memory_file_system.h"

namespace taviko {
namespace {

TEST(ConfigFailureTest, TheReasonsLineNamesTheFileAndTheFix) {
  HostHabits posix;
  // NAME marks where the host file goes; the expected texts below show it replaced, with the rest
  // of the command unchanged.
  posix.line_end_fix = "sed -i 's/$/\\r/' NAME";
  HostHabits none;
  struct Case {
    ConfigFailure failure;
    const HostHabits* habits;
    std::string host_file;
    std::string reason;
  };
  // Step 9 with the input at its end means that eight records were read, hence "after record 8";
  // the same step from a serial port says "the data", as there is no file to speak of. In the
  // quoted name, the apostrophe of "it's" closes the quotes, stands escaped by a backslash and
  // opens them again.
  const Case cases[] = {
      {{0, ErrorKind::kFileNotFound, ConfigSource::kFile, false},
       &posix,
       "",
       "the file does not exist"},
      {{9, ErrorKind::kInputPastEnd, ConfigSource::kFile, false},
       &posix,
       "",
       "the file ends after record 8"},
      {{9, ErrorKind::kInputPastEnd, ConfigSource::kSerialPort1, false},
       &posix,
       "",
       "the data ends after record 8"},
      {{1, ErrorKind::kInputPastEnd, ConfigSource::kFile, false},
       &posix,
       "",
       "the file holds no record at all"},
      {{9, ErrorKind::kInputPastEnd, ConfigSource::kFile, true},
       &posix,
       "/srv/bbs/TAVIKO.CFG",
       "the file ends after record 8; its lines end in LF only: save it with CR LF line ends, "
       "e.g. sed -i 's/$/\\r/' /srv/bbs/TAVIKO.CFG"},
      // A name the shell would split or expand is quoted.
      {{2, ErrorKind::kInputPastEnd, ConfigSource::kFile, true},
       &posix,
       "/srv/my bbs/it's.cfg",
       "the file ends after record 1; its lines end in LF only: save it with CR LF line ends, "
       "e.g. sed -i 's/$/\\r/' '/srv/my bbs/it'\\''s.cfg'"},
      // What the host said tells more than the kind: a file server out of
      // reach is no missing drive, a refused read no broken file.
      {{0, ErrorKind::kDeviceUnavailable, ConfigSource::kFile, false, HostCause::kNotConnected},
       &posix,
       "",
       "the current directory cannot be had: the file server cannot be reached (not connected: "
       "a network file system lost its server or its quorum)"},
      {{0, ErrorKind::kPathFileAccessError, ConfigSource::kFile, false, HostCause::kBusy},
       &posix,
       "",
       "the file cannot be opened: the file is in use (the file server refuses while it is open)"},
      {{4, ErrorKind::kDeviceIoError, ConfigSource::kFile, false, HostCause::kIoError},
       &posix,
       "",
       "a read failed: the disk or the file server reported an input/output error"},
      {{14, ErrorKind::kDeviceIoError, ConfigSource::kFile, false, HostCause::kStale},
       &posix,
       "",
       "the close is refused: the file server no longer knows the file or directory (a stale "
       "file handle)"},
      {{0, ErrorKind::kDeviceUnavailable, ConfigSource::kFile, false},
       &posix,
       "",
       "no such drive, or its current directory cannot be had"},
      // A host without a command to name gets the advice alone.
      {{2, ErrorKind::kInputPastEnd, ConfigSource::kFile, true},
       &none,
       "C:\\TAVIKO.CFG",
       "the file ends after record 1; its lines end in LF only: save it with CR LF line ends"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConfigFailureReason(c.failure, *c.habits, c.host_file), c.reason) << c.reason;
  EXPECT_EQ(ConfigReportLine("TAVIKO.CFG", "the file does not exist"),
            "TAVIKO.CFG cannot be read: the file does not exist");
}

TEST(ConfigFailureTest, ALongHostNameIsNamedWithTheAliasThatReachesIt) {
  // "rotation" has exactly eight characters, the longest stem that still gets an example name, so
  // only "conf" has to be cut, to "con".
  EXPECT_EQ(LongNameHint({"rotation.conf", "ROTATI~1.CON"}, false),
            "the host file rotation.conf is reached only by its alias ROTATI~1.CON: name it "
            "ROTATI~1.CON, or rename it to an 8.3 name such as rotation.con");
  // For a variant the alias is not offered as a name, and the shortened extension comes back in
  // capitals for the configuration.
  EXPECT_EQ(LongNameHint({"welcome1.html", "WELCOM~1.HTM"}, true),
            "the host file welcome1.html is reached only by its alias WELCOM~1.HTM: rename it to "
            "an 8.3 name such as welcome1.htm, and write the extension HTM");
  // "welcomescreen1" has 14 characters, so the hint ends with the general rule and says nothing of
  // an extension to write.
  EXPECT_EQ(LongNameHint({"welcomescreen1.ans", "WELCOM~1.ANS"}, true),
            "the host file welcomescreen1.ans is reached only by its alias WELCOM~1.ANS: rename "
            "it to a name of at most eight characters before the dot, without blanks");

  // Both lookups below find no long-named file, one because the name matches nothing and the other
  // because the file already has an 8.3 name. An empty string is how the function says that it has
  // no hint to give.
  MemoryFileSystem files;
  files.AddFile("C:\\BBS\\WELCOME.CFG", "x");
  EXPECT_EQ(ConfigNotFoundHint("C:\\BBS\\OTHER.CONF", files), "") << "no such host file";
  EXPECT_EQ(ConfigNotFoundHint("C:\\BBS\\WELCOME.CFG", files), "") << "an 8.3 name has no alias";
}

}  // namespace
}  // namespace taviko
