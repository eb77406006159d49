/*
 * Runs the checker against file systems, devices and host facts held in memory and compares exit
 * statuses and pieces of the report. Most cases start from kGood, change one record or one
 * service, and look for the sentence that change should bring. The fixture's Check helper stores
 * the text as a new file, builds the services from the fixture's fields and also asserts that
 * nothing was deleted. Cases about devices or an absent file call CheckConfiguration directly,
 * because they have no configuration file to add. The last test covers the numbers a pick can
 * draw, without the fixture.
 */
#include "check/config_check.h"

#include <gtest/gtest.h>

#include <set>

#include "base/run_error.h"
#include "check/variant_numbers.h"
#include "testing/memory_devices.h"
#include "testing/memory_directory_trust.h"
#include "testing/memory_file_system.h"

namespace taviko {
namespace {

// Thirteen records: the reserved text and number, the base path, then five pairs of extension and
// count. Slot 1 draws from three ANS variants, slot 2 from one TXT variant, and the N/A slots are
// not in use. Cases below find and replace pieces of this text, so a change here can shift what
// they hit.
constexpr char kGood[] =
    "demo\r\n1\r\nC:\\S\\WELCOME\r\nANS\r\n3\r\nTXT\r\n1\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\n";

class ConfigCheckTest : public ::testing::Test {
 protected:
  // Each variant that kGood can pick exists, and so does the live ANS file. WELCOME.TXT is left
  // out on purpose: a missing live file must not count as a fault.
  ConfigCheckTest() {
    for (const char* path : {"C:\\S\\WELCOME.ANS", "C:\\S\\WELCOME1.ANS", "C:\\S\\WELCOME2.ANS",
                             "C:\\S\\WELCOME3.ANS", "C:\\S\\WELCOME1.TXT"})
      files_.AddFile(path, "x");
  }
  // Checks `config` under a name of its own (the fake keeps the first file
  // added under a name).
  CheckOutcome Check(const std::string& config) {
    // The counter starts at 0 for each test, so the first check reads CASE1.CFG and the second
    // CASE2.CFG. Expected texts below contain these names, so adding a check before them changes
    // what they must say.
    std::string name = "CASE" + std::to_string(++checks_) + ".CFG";
    files_.AddFile("C:\\" + name, config);
    if (config_ownership_) files_.SetOwnership("C:\\" + name, *config_ownership_);
    // The values are matched to the members of CheckServices by position, so their order must
    // follow the struct; local_locks is not given and keeps its empty default.
    CheckServices services{files_,
                           devices_,
                           environment_,
                           host_,
                           [&](const std::string& host) {
                             HostFileFacts facts;
                             facts.exists = host == "/bin/cmd" || files_.Exists(host);
                             facts.regular = facts.exists;
                             facts.executable = host == "/bin/cmd";
                             facts.read_only = read_only_.count(host) > 0;
                             facts.parent_writable = true;
                             return facts;
                           },
                           as_root_,
                           &trust_};
    CheckOutcome outcome = CheckConfiguration(name, services);
    EXPECT_EQ(files_.DeleteLog().size(), 0u) << "the checker changes nothing";
    return outcome;
  }
  static bool Has(const CheckOutcome& outcome, const std::string& text) {
    return outcome.text.find(text) != std::string::npos;
  }

  MemoryFileSystem files_;
  MemoryDevices devices_;
  std::vector<std::string> environment_{"COMSPEC=/bin/cmd"};
  std::set<std::string> read_only_;
  InterpreterHost host_;
  // Left empty, the configuration file keeps the ownership that the memory file system gives it.
  std::optional<FileOwnership> config_ownership_;
  bool as_root_ = false;
  MemoryDirectoryTrust trust_;
  int checks_ = 0;
};

TEST_F(ConfigCheckTest, AsRootItRefusesWhatARunAsRootRefusesAndNamesTheFix) {
  // A file owned by another user and writable by its group passes for an ordinary run; only
  // as_root_ differs in the second check. That check is the fixture's second, hence CASE2.CFG in
  // the expected fix.
  config_ownership_ = FileOwnership{false, false, true, false, "user 1001"};
  CheckOutcome as_other = Check(kGood);
  EXPECT_EQ(as_other.exit_status, kCheckAllReplaced) << as_other.text;
  as_root_ = true;
  CheckOutcome as_root = Check(kGood);
  EXPECT_EQ(as_root.exit_status, kCheckReportShown) << as_root.text;
  EXPECT_TRUE(Has(as_root,
                  "error: the open fails: the file is not trusted: it is owned by user 1001, not "
                  "by root, and writable by its group (chown root 'C:\\CASE2.CFG' && chmod go-w "
                  "'C:\\CASE2.CFG')\n"))
      << as_root.text;
  // With root as owner and no write permission for others the same text is accepted, which shows
  // that the refusal came from the ownership.
  config_ownership_ = FileOwnership{true, true, false, false, "user 0"};
  EXPECT_EQ(Check(kGood).exit_status, kCheckAllReplaced);
}

TEST_F(ConfigCheckTest, SaysTheDirectoryARunAsRootRefusesWithItsFix) {
  trust_.Refuse("C:\\S", "it is writable by its group bbs");
  CheckOutcome outcome = Check(kGood);
  EXPECT_EQ(outcome.exit_status, kCheckReportShown) << outcome.text;
  EXPECT_TRUE(Has(outcome,
                  "error: a run as root does not act in 'C:\\S': it is writable by its group "
                  "bbs; chmod g-w,o-w C:\\S\n"
                  "Result: a run shows the configuration report and changes nothing\n"))
      << outcome.text;
}

TEST_F(ConfigCheckTest, WarnsOfAPathSeparatorInAnExtensionOrTheBasePath) {
  // The base path X has no separator and the extension has one, so the warning must name the
  // extension and the note on the base path must stay away. kGood then shows the reverse case.
  CheckOutcome outcome =
      Check("T\r\n0\r\nX\r\nE\\VICTIM\r\n1\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\n");
  EXPECT_TRUE(Has(outcome,
                  "warning: the extension \"E\\VICTIM\" of slot 1 holds a path separator: the "
                  "live file is X.E\\VICTIM, in the subdirectory X.E\\, and each variant is in a "
                  "subdirectory of its own (X1.E\\VICTIM), as DOS has it"))
      << outcome.text;
  EXPECT_FALSE(Has(outcome, "note: the base path"));
  EXPECT_TRUE(Has(Check(kGood),
                  "note: the base path \"C:\\S\\WELCOME\" holds a path separator: "
                  "the live files and variants are in the directory C:\\S\\"));
}

TEST_F(ConfigCheckTest, SaysWhyACommandComWasNotTaken) {
  files_.AddFile("C:\\COMMAND.COM", "planted");
  // An empty COMSPEC counts as none, which sends the choice on to \COMMAND.COM. That file belongs
  // to a foreign user, so it is passed over in favour of fallback_path, and the outcome stays good
  // because /bin/cmd can be started.
  environment_ = {"COMSPEC="};
  host_.implicit_command_com = ImplicitCommandCom::kWhenTrusted;
  host_.fallback_path = "/bin/cmd";
  host_.ownership = [](const std::string&) {
    return std::optional<FileOwnership>(FileOwnership{false, false, false, false, "user 1001"});
  };
  CheckOutcome outcome = Check(kGood);
  EXPECT_EQ(outcome.exit_status, kCheckAllReplaced) << outcome.text;
  EXPECT_TRUE(Has(outcome,
                  "Interpreter: no COMSPEC, \\COMMAND.COM not taken: the host's own, /bin/cmd\n"
                  "  note: \\COMMAND.COM (C:\\COMMAND.COM) is passed over: it is owned by user "
                  "1001, not by root or the run's own user (chown root 'C:\\COMMAND.COM')\n"
                  "  host path /bin/cmd: exists and can be started\n"))
      << outcome.text;
}

TEST_F(ConfigCheckTest, AGoodConfigurationListsEveryRecordAndEveryVariant) {
  CheckOutcome outcome = Check(kGood);
  EXPECT_EQ(outcome.exit_status, kCheckAllReplaced) << outcome.text;
  // The byte count includes the line end: 12 characters of path and 2 for the carriage return and
  // line feed make 14.
  EXPECT_TRUE(Has(outcome,
                  "  3 base path, line 3, column 1: 14 bytes \"C:\\S\\WELCOME\\r\\n\" -> "
                  "\"C:\\S\\WELCOME\""));
  EXPECT_TRUE(Has(outcome, "  5 count 1, line 5, column 1: 3 bytes \"3\\r\\n\" -> 3"));
  EXPECT_TRUE(Has(outcome, "the pick can choose 1, 2, 3\n"));
  EXPECT_TRUE(Has(outcome, "C:\\S\\WELCOME3.ANS: exists"));
  // The line feed in the expected text matters: it keeps slot 1's "1, 2, 3" from matching, so this
  // can only be a list that holds 1 alone.
  EXPECT_TRUE(Has(outcome, "the pick can choose 1\n"));
  EXPECT_TRUE(Has(outcome, "  it does not exist yet: the copy makes it\n")) << "WELCOME.TXT";
  EXPECT_TRUE(Has(outcome, "host path /bin/cmd: exists and can be started"));
  EXPECT_TRUE(Has(outcome, "Result: a run replaces every live file in use\n"));
}

TEST_F(ConfigCheckTest, TellsTheFourOutcomesApartAndSaysWhy) {
  struct Case {
    std::string config;
    int status;
    std::vector<std::string> said;
  };
  std::string unix_ends = kGood;
  // Each pass searches from the start and ends when no pair is left; the inserted line feed cannot
  // form a new pair, so the loop terminates.
  for (std::size_t at; (at = unix_ends.find("\r\n")) != std::string::npos;)
    unix_ends.replace(at, 2, "\n");
  std::string too_many = kGood;
  // The six characters replaced are "ANS", the line end and the 3. The count becomes 5 while only
  // variants 1 to 3 exist, so picks 4 and 5 find no file.
  too_many.replace(too_many.find("ANS\r\n3"), 6, "ANS\r\n5");
  std::string overflow = kGood;
  // The last count becomes 1E39, beyond the largest single of about 3.4E38.
  overflow.replace(overflow.rfind("0\r\n"), 3, "1E39\r\n");
  std::string marked = kGood;
  // 40000 on its own would fit a single; the mark after it is what makes the record fail, so the
  // reason has to mention the type mark.
  marked.replace(marked.rfind("0\r\n"), 3, "40000%\r\n");
  const Case cases[] = {
      {unix_ends,
       kCheckReportShown,
       {"taken into record 1 (reserved text)",
        "error: record 2 (reserved number) at line 14, column 1 fails: the file ends after "
        "record 1",
        "Error accessing Specified file 'CASE1.CFG' Please check"}},
      {overflow,
       kCheckReportShown,
       {"error: record 13 (count 5) at line 13, column 1 fails: the number is out of range"}},
      {marked,
       kCheckReportShown,
       {"error: record 13 (count 5) at line 13, column 1 fails: the number", "its type mark"}},
      {too_many,
       kCheckFileLeftOver,
       {"C:\\S\\WELCOME5.ANS: missing",
        "problem: a run that picks 4 (C:\\S\\WELCOME4.ANS) leaves C:\\S\\WELCOME.ANS missing",
        "Result: a run may leave a live file missing or unchanged (slot 1)"}},
  };
  for (const Case& c : cases) {
    CheckOutcome outcome = Check(c.config);
    EXPECT_EQ(outcome.exit_status, c.status) << outcome.text;
    for (const std::string& text : c.said)
      EXPECT_TRUE(Has(outcome, text)) << text << "\n" << outcome.text;
  }
  // An empty file system replaces the filled one. Check cannot be used here, because it would add
  // the very file that has to be absent.
  files_ = MemoryFileSystem();
  CheckServices services{files_, devices_, environment_, {}, FactsOfHostPath};
  CheckOutcome missing = CheckConfiguration("none.cfg", services);
  EXPECT_EQ(missing.exit_status, kCheckReportShown);
  EXPECT_TRUE(Has(missing, "error: the open fails: the file does not exist")) << missing.text;
}

TEST_F(ConfigCheckTest, ALiveFileARunCannotDeleteOrNoInterpreterLeavesFilesUnchanged) {
  read_only_.insert("C:\\S\\WELCOME.ANS");
  CheckOutcome read_only = Check(kGood);
  EXPECT_EQ(read_only.exit_status, kCheckFileLeftOver);
  EXPECT_TRUE(Has(read_only, "read-only: a run cannot delete it")) << read_only.text;

  // The read-only mark is removed first, so the second outcome is due to the interpreter alone.
  read_only_.clear();
  environment_ = {"COMSPEC=C:\\NONE.EXE"};
  CheckOutcome no_interpreter = Check(kGood);
  EXPECT_EQ(no_interpreter.exit_status, kCheckFileLeftOver);
  EXPECT_TRUE(
      Has(no_interpreter, "Interpreter: COMSPEC C:\\NONE.EXE\n  problem: it does not exist"))
      << no_interpreter.text;
  // The cause stands in place of the slot numbers, because without an interpreter no slot can be
  // copied.
  EXPECT_TRUE(Has(no_interpreter,
                  "Result: a run may leave a live file missing or unchanged (every slot in use: "
                  "no interpreter)\n"))
      << no_interpreter.text;
}

TEST_F(ConfigCheckTest, ReadsADeviceAsARunDoes) {
  // A lone carriage return ends each record here, so "3" counts 2 bytes, not the 3 it has in a
  // file. The name is given in small letters and must still open KYBD.
  devices_.text = "demo\r1\rC:\\S\\WELCOME\rANS\r3\rN/A\r0\rN/A\r0\rN/A\r0\rN/A\r0\r";
  CheckServices services{files_, devices_, environment_, {}, FactsOfHostPath};
  CheckOutcome outcome = CheckConfiguration("kybd:", services);
  EXPECT_EQ(devices_.opened, std::vector<std::string>{"KYBD"});
  EXPECT_TRUE(Has(outcome, "  5 count 1, line 5, column 1: 2 bytes \"3\\r\" -> 3")) << outcome.text;
}

TEST_F(ConfigCheckTest, AVariantThatTheDeletionRemovesFirstCountsAsMissing) {
  // The live name C:\S\WEL*.ANS is a pattern that also matches the variants WELCOME1.ANS to
  // WELCOME3.ANS. They exist when the check starts, yet would be gone before the copy, so
  // existence alone must not count as good.
  const char* const wildcard_base =
      "demo\r\n1\r\nC:\\S\\WEL*\r\nANS\r\n3\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\n";
  CheckOutcome outcome = Check(wildcard_base);
  EXPECT_EQ(outcome.exit_status, kCheckFileLeftOver) << outcome.text;
  EXPECT_TRUE(Has(outcome, "C:\\S\\WELCOME2.ANS (host path")) << outcome.text;
  EXPECT_TRUE(
      Has(outcome, "C:\\S\\WEL*2.ANS: missing when the copy runs: it exists, but the deletion"))
      << outcome.text;
  EXPECT_FALSE(Has(outcome, "Result: a run replaces every live file")) << outcome.text;

  read_only_.insert("C:\\S\\WELCOME.ANS");  // the deletion stops at the first match
  // The same configuration now keeps its variants: WELCOME.ANS cannot be deleted, the deletion
  // ends there, and variant 2 is reported as existing.
  CheckOutcome stopped = Check(wildcard_base);
  EXPECT_TRUE(Has(stopped, "C:\\S\\WEL*2.ANS: exists (host path")) << stopped.text;
}

TEST_F(ConfigCheckTest, ADeviceThatCannotBeOpenedIsNamedAsADevice) {
  devices_.available = false;
  CheckServices services{files_, devices_, environment_, {}, FactsOfHostPath};
  // The second name has small letters and line settings, and the report must still call the port
  // COM2:. A name with a colon could also be taken for a drive, which the last expectation below
  // rules out.
  const std::pair<const char*, const char*> cases[] = {
      {"KYBD:", "error: the open fails: the keyboard cannot be opened (a run from a scheduler"},
      {"com2:9600,N,8,1", "error: the open fails: the serial port COM2: cannot be opened"},
  };
  for (const auto& [name, said] : cases) {
    CheckOutcome outcome = CheckConfiguration(name, services);
    EXPECT_EQ(outcome.exit_status, kCheckReportShown) << outcome.text;
    EXPECT_TRUE(Has(outcome, said)) << said << "\n" << outcome.text;
    EXPECT_FALSE(Has(outcome, "no such drive")) << outcome.text;
  }
}

TEST_F(ConfigCheckTest, NamesTheNameRulesChange) {
  files_.AddFile("C:\\S\\WELCOME1.HTM", "x");
  std::string html = kGood;
  // Four letters replace three, which the name rules cut back to HTM. The variant is therefore
  // added as WELCOME1.HTM, and the report must say that the name it looks for is not the one
  // written.
  html.replace(html.find("TXT"), 3, "html");
  CheckOutcome outcome = Check(html);
  EXPECT_TRUE(
      Has(outcome, "note: the name rules change the name: WELCOME.HTML is seen as WELCOME.HTM"))
      << outcome.text;
}

TEST(DrawsForCountsTest, TheNumbersAPickCanDrawFollowThePicksRule) {
  // The expected lists agree with the floor of count times a fraction strictly between 0 and 1,
  // plus 1. For 2.5 the floors 0, 1, 2 give 1, 2, 3; for -3 the floors -3, -2, -1 give -2, -1, 0;
  // for 0 only 1 is left.
  PossibleDraws draws = DrawsForCounts({3.0f, 2.5f, 0.0f, -3.0f, 1e8f});
  EXPECT_EQ(draws.numbers[0], (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(draws.numbers[1], (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(draws.numbers[2], (std::vector<float>{1}));
  EXPECT_EQ(draws.numbers[3], (std::vector<float>{-2, -1, 0}));
  // A count of 1e8 has far more whole numbers than the list may hold, so just its size and its two
  // ends are checked, not its members.
  EXPECT_LE(draws.numbers[4].size(), 65536u);
  EXPECT_GT(draws.numbers[4].size(), 1000u);
  EXPECT_GE(draws.numbers[4].front(), 1.0f);
  EXPECT_LE(draws.numbers[4].back(), 1e8f);
}

}  // namespace
}  // namespace taviko
