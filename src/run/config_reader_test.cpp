/*
 * Drives ReadRunConfig with in-memory files and devices, and checks the classing of device names
 * and the choice of a name from the command tail on their own. The fixture keeps one reader for a
 * whole test, so a failed read must be followed by a close before the next open; ReadFails sees to
 * that. The ownership and size tests build a new reader for each case instead, so that one case's
 * failure reason and open file do not reach the next.
 */
#include "run/config_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_error.h"
#include "testing/kind_of.h"
#include "testing/memory_devices.h"
#include "testing/memory_file_system.h"

namespace taviko {
namespace {

// Commas and line ends both end a field, which makes thirteen fields on eight lines. The quotation
// marks are not part of txt, &H10 is hexadecimal for 16, and 1E1 is 10.
constexpr const char* kGoodConfig =
    "Reserved\r\n7\r\nC:\\ART\\LOGO\r\nANS,3\r\nGIF,2.5\r\nN/A,0\r\n\"txt\",&H10\r\nBmp,1E1\r\n";

class ReadRunConfigTest : public ::testing::Test {
 protected:
  // The configuration is returned by value and so is lost when the read raises. A test that needs
  // the partly filled one calls ReadRunConfig itself.
  RunConfig Read(const std::string& name) {
    RunConfig config;
    config.config_name = name;
    ReadRunConfig(reader, config);
    return config;
  }
  ErrorKind ReadFails(const std::string& name) {
    try {
      Read(name);
    } catch (const RunError& error) {
      // A failed record leaves the reader open, and the next Open would then raise
      // kFileAlreadyOpen in place of the error under test. When nothing is open the call does
      // nothing.
      reader.Close();
      return error.kind();
    }
    ADD_FAILURE() << name << " was read";
    // Reached only when the read succeeded, which has been recorded as a failure by then; the
    // value merely completes the function.
    return ErrorKind::kIllegalFunctionCall;
  }

  MemoryFileSystem file_system;
  MemoryDevices devices;
  // Declared last because members are built in order of declaration, and the reader is built from
  // the other two.
  FieldReader reader{file_system, devices};
};

TEST_F(ReadRunConfigTest, ReadsTheThirteenRecordsAndCloses) {
  file_system.AddFile("C:\\TAVIKO.CFG", kGoodConfig);
  RunConfig config = Read("C:\\TAVIKO.CFG");
  EXPECT_EQ("C:\\TAVIKO.CFG", config.config_name);
  EXPECT_EQ("Reserved", config.reserved_text);
  EXPECT_EQ(7.0f, config.reserved_number);
  EXPECT_EQ("C:\\ART\\LOGO", config.base_path);
  const char* extensions[] = {"ANS", "GIF", "N/A", "txt", "Bmp"};
  const float counts[] = {3.0f, 2.5f, 0.0f, 16.0f, 10.0f};
  for (int k = 0; k < kSlotCount; ++k) {
    EXPECT_EQ(extensions[k], config.slots[k].extension) << "slot " << k + 1;
    EXPECT_EQ(counts[k], config.slots[k].available_count) << "slot " << k + 1;
  }
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(1, file_system.OpenCount());
}

TEST_F(ReadRunConfigTest, ThirteenEmptyLinesAreEmptyTextsAndZeros) {
  std::string lines;
  // Three leading records and two for each of five slots make thirteen. A line with nothing on it
  // counts as one field.
  for (int i = 0; i < 13; ++i) lines += "\r\n";
  file_system.AddFile("C:\\EMPTY.CFG", lines);
  RunConfig config = Read("C:\\EMPTY.CFG");
  EXPECT_EQ("", config.base_path);
  for (const RotationSlot& slot : config.slots) {
    EXPECT_EQ("", slot.extension);
    EXPECT_EQ(0.0f, slot.available_count);
  }
}

TEST_F(ReadRunConfigTest, NothingAfterTheLastRecordIsRead) {
  // A bad number, an unclosed quotation mark and no line end behind the
  // last count: none of it is looked at.
  file_system.AddFile("C:\\A.CFG", "r,1,base,a,1,b,2,c,3,d,4,e,5 files &H100000000 \"open");
  RunConfig config = Read("C:\\A.CFG");
  EXPECT_EQ("e", config.slots[4].extension);
  // The blank after the 5 ends the number, so the words and the bad number behind it stay unread.
  EXPECT_EQ(5.0f, config.slots[4].available_count);
  EXPECT_FALSE(reader.IsOpen());
}

TEST_F(ReadRunConfigTest, FailuresOfTheFileAndItsRecords) {
  // Three leading fields, four full slots and the extension E make twelve, so the read of the last
  // count finds no data.
  std::string twelve = "r\r\n1\r\nbase\r\nA,1\r\nB,1\r\nC,1\r\nD,1\r\nE\r\n";
  file_system.AddFile("C:\\SHORT.CFG", twelve);
  file_system.AddFile("C:\\EMPTY.CFG", "");
  // Blanks with no comma or line end behind them hold no record, whereas an empty line holds an
  // empty one.
  file_system.AddFile("C:\\BLANKS.CFG", "      ");
  // 40000 is past the range that its % mark allows. In the next file 1E39 is past single
  // precision, whose largest value is about 3.4E38.
  file_system.AddFile("C:\\BADNUM.CFG", "r\r\n1\r\nbase\r\nA,40000%\r\n");
  file_system.AddFile("C:\\BADRES.CFG", "r\r\n1E39\r\n");
  // The comma behind the 3 opens one more, empty field, so everything after it shifts by one and
  // GIF lands where a count is read. The eight fields then run out before the thirteenth, and that
  // is the error expected.
  file_system.AddFile("C:\\SHIFT.CFG", "r\r\n1\r\nbase\r\nANS,3,\r\nGIF,2\r\n");
  EXPECT_EQ(ErrorKind::kInputPastEnd, ReadFails("C:\\SHORT.CFG"));
  EXPECT_EQ(ErrorKind::kInputPastEnd, ReadFails("C:\\EMPTY.CFG"));
  EXPECT_EQ(ErrorKind::kInputPastEnd, ReadFails("C:\\BLANKS.CFG"));
  EXPECT_EQ(ErrorKind::kOverflow, ReadFails("C:\\BADNUM.CFG"));
  EXPECT_EQ(ErrorKind::kOverflow, ReadFails("C:\\BADRES.CFG"));
  EXPECT_EQ(ErrorKind::kInputPastEnd, ReadFails("C:\\SHIFT.CFG"));
  EXPECT_EQ(ErrorKind::kFileNotFound, ReadFails("C:\\MISSING.CFG"));
}

TEST_F(ReadRunConfigTest, AFailedReadLeavesTheReaderOpenForTheEndOfTheRun) {
  file_system.AddFile("C:\\SHORT.CFG", "r\r\n");
  RunConfig config;
  config.config_name = "C:\\SHORT.CFG";
  // The open succeeds and the first record is read; it is the second record that is missing, so
  // the failure comes with the file open.
  EXPECT_THROW(ReadRunConfig(reader, config), RunError);
  EXPECT_TRUE(reader.IsOpen());
  reader.Close();
  EXPECT_FALSE(reader.IsOpen());
  reader.Close();  // nothing open: nothing happens
}

TEST_F(ReadRunConfigTest, OpenWhileOpenFails) {
  file_system.AddFile("C:\\A.CFG", "x");
  reader.Open("C:\\A.CFG");
  try {
    reader.Open("C:\\A.CFG");
    ADD_FAILURE() << "opened twice";
  } catch (const RunError& error) {
    EXPECT_EQ(ErrorKind::kFileAlreadyOpen, error.kind());
  }
}

TEST_F(ReadRunConfigTest, WildcardNameFails) {
  // The file matches both patterns, so a missing file cannot be the reason for the failures.
  file_system.AddFile("C:\\A.CFG", kGoodConfig);
  EXPECT_THROW(Read("C:\\*.CFG"), RunError);
  EXPECT_THROW(Read("C:\\A.CF?"), RunError);
}

TEST_F(ReadRunConfigTest, KeyboardAndSerialPortsAreRead) {
  // The last count ends with a carriage return alone, which is enough to end a field. Each Read
  // below gets this text from its beginning again.
  devices.text = "r\r\n1\r\nbase\r\nA,1\r\nB,2\r\nC,3\r\nD,4\r\nE,5\r";
  EXPECT_EQ("E", Read("KYBD:").slots[4].extension);
  EXPECT_EQ(5.0f, Read("kybd:whatever").slots[4].available_count);
  EXPECT_EQ("base", Read("COM1:9600,N,8,1").base_path);
  EXPECT_EQ("A", Read("com2:").slots[0].extension);
  // What follows KYBD: is dropped on opening, while a serial port is opened with its settings, and
  // its letters are raised.
  std::vector<std::string> expected = {"KYBD", "KYBD", "COM1:9600,N,8,1", "COM2:"};
  EXPECT_EQ(expected, devices.opened);
}

TEST_F(ReadRunConfigTest, ARefusedCloseFails) {
  devices.text = "r,1,base,a,1,b,2,c,3,d,4,e,5\r";
  // All thirteen records are read before the close raises. ReadFails then closes once more while
  // the device still refuses, and an error there would escape from it, so the reader must count as
  // closed after the first attempt.
  devices.fail_close = true;
  EXPECT_EQ(ErrorKind::kDeviceIoError, ReadFails("KYBD:"));
  EXPECT_FALSE(reader.IsOpen());
}

TEST_F(ReadRunConfigTest, DevicesThatCannotBeReadFail) {
  for (std::string name : {"SCRN:", "CONS:", "LPT1:", "lpt2:", "LPT3:x"})
    EXPECT_EQ(ErrorKind::kBadFileMode, ReadFails(name)) << name;
  EXPECT_EQ(ErrorKind::kAdvancedFeature, ReadFails("PIPE:"));
  // The name alone decides the refusal, so no device may have been opened on the way.
  EXPECT_TRUE(devices.opened.empty());
}

TEST(ClassifyConfigName, DeviceWordsNeedTheColonFifth) {
  EXPECT_EQ(ConfigSource::kKeyboard, ClassifyConfigName("KYBD:"));
  EXPECT_EQ(ConfigSource::kKeyboard, ClassifyConfigName("KyBd:rest"));
  EXPECT_EQ(ConfigSource::kSerialPort1, ClassifyConfigName("COM1:"));
  EXPECT_EQ(ConfigSource::kSerialPort2, ClassifyConfigName("COM2:1200"));
  EXPECT_EQ(ConfigSource::kPipe, ClassifyConfigName("pipe:"));
  EXPECT_EQ(ConfigSource::kOutputOnly, ClassifyConfigName("CONS:"));
  // Each of these lacks a known four-character word with a colon directly behind it: the colon is
  // missing or comes too early, a drive or blank stands in front, or the port is not one of the
  // two.
  for (const char* name : {"KYBD", "KYBD.CFG", "C:KYBD:", " KYBD:", "COM3:", "KYB:", "COM1"})
    EXPECT_EQ(ConfigSource::kFile, ClassifyConfigName(name)) << name;
}

// The tail is a std::string because one of the cases holds a NUL in its middle, where a plain
// character pointer would end.
struct TailCase {
  std::string tail;
  std::string name;
};

TEST(ChooseConfigName, Table) {
  // Blanks inside or behind a name are kept, and the byte 0x82 passes unchanged because only a to
  // z are raised. The length 11 makes the NUL part of its tail. In the last row the cut at the
  // carriage return leaves two blanks, hence the default name.
  std::vector<TailCase> cases = {
      {"", "TAVIKO.CFG"},
      {"    ", "TAVIKO.CFG"},
      {"  my.cfg", "MY.CFG"},
      {"my.cfg old", "MY.CFG OLD"},
      {"\tmy.cfg", "\tMY.CFG"},
      {"a.cfg  ", "A.CFG  "},
      {"kybd:", "KYBD:"},
      {"c:\\caf\x82.cfg", "C:\\CAF\x82.CFG"},
      {"a.cfg\rb.cfg", "A.CFG"},
      {std::string("b.cfg\0c.cfg", 11), "B.CFG"},
      {"  \r my.cfg", "TAVIKO.CFG"},
  };
  for (const TailCase& c : cases)
    EXPECT_EQ(c.name, ChooseConfigName(c.tail)) << "[" << c.tail << "]";
}

}  // namespace
}  // namespace taviko

namespace taviko {
namespace {

// by_root sets the first two fields alike and picks the matching owner text, so a row cannot
// contradict itself.
FileOwnership Owned(bool by_root, bool group_may_write, bool others_may_write) {
  return FileOwnership{by_root, by_root, group_may_write, others_may_write,
                       by_root ? "user 0" : "user 1001"};
}

TEST(ConfigTrustTest, ARunAsRootReadsOnlyAFileThatRootAloneMayWrite) {
  struct Case {
    const char* what;
    std::optional<FileOwnership> ownership;
    bool runs_as_root;
    const char* reason;  // empty: read
  };
  // The owner and the write permissions count only in a run as root: the third row's file may be
  // written by its group and others and is still read. A file that breaks two rules gets one
  // reason that names both, with the two commands joined by &&.
  const Case cases[] = {
      {"root's 0644, run as root", Owned(true, false, false), true, ""},
      {"a host without owners", std::nullopt, true, ""},
      {"another's, run as another user", Owned(false, true, true), false, ""},
      {"another's", Owned(false, false, false), true,
       "is not trusted: it is owned by user 1001, not by root (chown root 'C:\\TAVIKO.CFG')"},
      {"root's, group-writable", Owned(true, true, false), true,
       "is not trusted: it is writable by its group (chmod go-w 'C:\\TAVIKO.CFG')"},
      {"root's, writable by others", Owned(true, false, true), true,
       "is not trusted: it is writable by others (chmod go-w 'C:\\TAVIKO.CFG')"},
      {"another's, group-writable", Owned(false, true, false), true,
       "is not trusted: it is owned by user 1001, not by root, and writable by its group (chown "
       "root 'C:\\TAVIKO.CFG' && chmod go-w 'C:\\TAVIKO.CFG')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem file_system;
    MemoryDevices devices;
    file_system.AddFile("C:\\TAVIKO.CFG", kGoodConfig);
    if (c.ownership) file_system.SetOwnership("C:\\TAVIKO.CFG", *c.ownership);
    FieldReader reader(file_system, devices, c.runs_as_root);
    RunConfig config;
    // The name is given without a directory, yet the expected reasons show C:\TAVIKO.CFG, so they
    // are built from the full path.
    config.config_name = "TAVIKO.CFG";
    if (std::string(c.reason).empty()) {
      EXPECT_NO_THROW(ReadRunConfig(reader, config));
      EXPECT_EQ(config.base_path, "C:\\ART\\LOGO");
    } else {
      EXPECT_EQ(KindOf([&] { ReadRunConfig(reader, config); }), ErrorKind::kPermissionDenied);
      // A refusal differs here from a failed record, which leaves the reader open for its caller
      // to close.
      EXPECT_FALSE(reader.IsOpen()) << "the refused file is closed";
      EXPECT_EQ(config.reserved_text, "") << "nothing of it is read";
    }
    EXPECT_EQ(reader.FailureReason(), c.reason);
  }
}

TEST(ConfigSizeBoundTest, AFileIsReadForItsThirteenFieldsWithinFourMebibytes) {
  struct Case {
    const char* what;
    std::string content;
    bool read;
  };
  std::string good(kGoodConfig);
  // Exactly kMaxConfigBytes long with the thirteen fields at its start, so whatever is added lies
  // past the bound and is not needed.
  std::string padded = good + std::string(kMaxConfigBytes - good.size(), 'x');
  // The leading blanks are skipped but count towards the bound, which puts the line end of the
  // last field on the last byte allowed.
  std::string at_the_bound = std::string(kMaxConfigBytes - good.size(), ' ') + good;
  const Case cases[] = {
      {"NULs past the bound", std::string(kMaxConfigBytes + 1, '\0'), false},
      {"blanks past the bound", std::string(kMaxConfigBytes + 10, ' '), false},
      {"the fields end just at the bound and so does the file", at_the_bound, true},
      {"the fields end just at the bound, more follows", at_the_bound + "more", true},
      {"the fields end early, the file goes on", padded + "more", true},
      {"NULs just up to the bound: the data ends", std::string(kMaxConfigBytes, '\0'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem file_system;
    MemoryDevices devices;
    file_system.AddFile("C:\\BIG.CFG", c.content);
    FieldReader reader(file_system, devices);
    RunConfig config;
    config.config_name = "C:\\BIG.CFG";
    if (c.read) {
      EXPECT_NO_THROW(ReadRunConfig(reader, config));
      EXPECT_EQ(reader.FailureReason(), "");
    } else {
      // Data that ends at the bound and data that runs past it raise the same kind, so the kind
      // alone does not tell the two apart.
      EXPECT_EQ(KindOf([&] { ReadRunConfig(reader, config); }), ErrorKind::kInputPastEnd);
    }
  }
  // One file past the bound is read again outside the table to check the reason text, which names
  // the limit where the kind cannot.
  MemoryFileSystem file_system;
  MemoryDevices devices;
  file_system.AddFile("C:\\BIG.CFG", std::string(kMaxConfigBytes + 1, '\0'));
  FieldReader reader(file_system, devices);
  RunConfig config;
  config.config_name = "C:\\BIG.CFG";
  EXPECT_THROW(ReadRunConfig(reader, config), RunError);
  EXPECT_EQ(reader.FailureReason(),
            "holds no thirteen fields within its first 4 MiB (a run reads no further)");
}

}  // namespace
}  // namespace taviko
