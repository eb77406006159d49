/*
 * Exercises serial input through pseudo-terminals instead of hardware. A test points TAVIKO_COM1
 * or TAVIKO_COM2 at the slave's path, writes bytes to the master, and then reads through
 * DeviceOpener, either directly or by way of FieldReader and ReadRunConfig. The fixture's own
 * descriptor on the slave lets a test inspect the line's modes while the port is open and after it
 * has closed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/devices.h"
#include "platform/memory_file_system.h"
#include "run/config_reader.h"
#include "run/run_error.h"

namespace taviko {
namespace {

// A pseudo-terminal pair standing in for a serial line: what is written to
// the master arrives at the slave, which the program opens as COM1 or COM2.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // An early return leaves slave_ at -1, which ok() reports; the destructor still closes the
    // master if it was opened.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_name_ = ptsname(master_);
    slave_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    // Raw from the start, so that what the master writes is kept as bytes.
    termios modes{};
    tcgetattr(slave_, &modes);
    cfmakeraw(&modes);
    // 38400 differs from the speeds the tests ask for, so a port that puts the old modes back can
    // be told from one that leaves its own.
    cfsetispeed(&modes, B38400);
    cfsetospeed(&modes, B38400);
    tcsetattr(slave_, TCSANOW, &modes);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return slave_ >= 0; }
  const std::string& slave_name() const { return slave_name_; }
  int slave() const { return slave_; }
  // A failed ASSERT returns from Send only, not from the calling test, which runs on and is marked
  // as failed.
  void Send(const std::string& bytes) {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(master_, bytes.data(), bytes.size()));
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
};

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    // Must come before a test opens port 1, since the opener looks the variable up at that moment.
    setenv("TAVIKO_COM1", pty.slave_name().c_str(), 1);
  }
  void TearDown() override { unsetenv("TAVIKO_COM1"); }

  PseudoTerminal pty;
  std::unique_ptr<DeviceOpener> devices = OpenHostDevices();
};

TEST_F(SerialPortTest, ReadsAWholeConfigurationFromCom1) {
  // The last record ends at a carriage return; nothing after it is waited for.
  pty.Send("Serial\r\n1\r\n\"C:\\ART\\LOGO\"\r\nANS,3\r\nGIF,2\r\nN/A,0\r\nTXT,4\r\nBMP,5\r");
  MemoryFileSystem file_system;
  FieldReader reader(file_system, *devices);
  RunConfig config;
  config.config_name = "COM1:9600,N,8,1";
  // Records fill the slots in order from index 0: ANS, GIF, N/A, TXT, BMP. GIF is therefore
  // slots[1] and BMP, with its count of 5, slots[4].
  ReadRunConfig(reader, config);
  EXPECT_EQ("Serial", config.reserved_text);
  EXPECT_EQ("C:\\ART\\LOGO", config.base_path);
  EXPECT_EQ("GIF", config.slots[1].extension);
  EXPECT_EQ("BMP", config.slots[4].extension);
  EXPECT_EQ(5.0f, config.slots[4].available_count);
  EXPECT_FALSE(reader.IsOpen());
}

TEST_F(SerialPortTest, CtrlZEndsTheData) {
  pty.Send("a\r\n1\r\n\x1a");
  MemoryFileSystem file_system;
  FieldReader reader(file_system, *devices);
  RunConfig config;
  config.config_name = "COM1:";
  // Only two fields precede the Ctrl+Z (1Ah), so the reader runs out of data at the third. The
  // number read before that stays in config.
  EXPECT_THROW(ReadRunConfig(reader, config), RunError);
  EXPECT_EQ(1.0f, config.reserved_number);
}

TEST_F(SerialPortTest, AppliesTheSettingsAndPutsTheOldOnesBack) {
  std::unique_ptr<ReadStream> port = devices->OpenSerialPort(1, "1200,N,8,2");
  termios modes{};
  // Asked through the fixture's descriptor, which shares the terminal's modes with the port under
  // test.
  ASSERT_EQ(0, tcgetattr(pty.slave(), &modes));
  EXPECT_EQ(B1200, cfgetispeed(&modes));
  EXPECT_EQ(static_cast<tcflag_t>(CS8), modes.c_cflag & CSIZE);
  // Two stop bits, from the final 2 in the settings; the fixture's line started without CSTOPB, as
  // the check after Close expects.
  EXPECT_NE(0u, modes.c_cflag & CSTOPB);
  EXPECT_EQ(0u, modes.c_cflag & PARENB);
  EXPECT_EQ(0u, modes.c_lflag & ICANON);
  EXPECT_EQ(0u, modes.c_iflag & (ICRNL | IXON));
  EXPECT_TRUE(port->IsDevice());
  port->Close();
  ASSERT_EQ(0, tcgetattr(pty.slave(), &modes));
  EXPECT_EQ(B38400, cfgetispeed(&modes));
  EXPECT_EQ(0u, modes.c_cflag & CSTOPB);
}

TEST_F(SerialPortTest, APortHeldByAnotherOpenIsRefused) {
  std::unique_ptr<ReadStream> first = devices->OpenSerialPort(1, "");
  // The fixture already has the slave open, so the refusal must come from the first port's hold
  // and not from the device merely being in use.
  try {
    devices->OpenSerialPort(1, "");
    ADD_FAILURE() << "opened twice";
  } catch (const RunError& error) {
    EXPECT_EQ(ErrorKind::kPathFileAccessError, error.kind());
  }
  first->Close();
  // Succeeds only if Close gave up the hold; the first object itself still exists here.
  devices->OpenSerialPort(1, "")->Close();
}

TEST_F(SerialPortTest, PortsThatCannotBeOpenedFail) {
  struct Case {
    const char* device;
    const char* settings;
    ErrorKind kind;
  };
  // Keeps the path alive for the c_str() pointers in the table.
  std::string slave = pty.slave_name();
  const Case cases[] = {
      {"/nonexistent/ttyS9", "", ErrorKind::kDeviceUnavailable},
      {"/dev/null", "", ErrorKind::kDeviceUnavailable},         // not a terminal
      {slave.c_str(), "12345", ErrorKind::kDeviceUnavailable},  // no such speed
      {slave.c_str(), "9600,Q", ErrorKind::kBadFileName},
  };
  for (const Case& c : cases) {
    // Replaces the fixture's choice for this case; the same opener can be reused because it reads
    // the variable at each open.
    setenv("TAVIKO_COM1", c.device, 1);
    try {
      devices->OpenSerialPort(1, c.settings);
      ADD_FAILURE() << c.device << " " << c.settings << " opened";
    } catch (const RunError& error) {
      EXPECT_EQ(c.kind, error.kind()) << c.device << " " << c.settings;
    }
  }
}

TEST(SerialPortChoice, Com2FollowsItsOwnVariable) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  setenv("TAVIKO_COM2", pty.slave_name().c_str(), 1);
  // COM1 names a missing device, so port 2 opens only if it follows its own variable, and the
  // later open of port 1 must throw.
  setenv("TAVIKO_COM1", "/nonexistent/ttyS9", 1);
  std::unique_ptr<DeviceOpener> devices = OpenHostDevices();
  pty.Send("x\r");
  std::unique_ptr<ReadStream> port = devices->OpenSerialPort(2, "9600");
  char byte = 0;
  EXPECT_EQ(1u, port->Read(&byte, 1));
  EXPECT_EQ('x', byte);
  port->Close();
  EXPECT_THROW(devices->OpenSerialPort(1, "9600"), RunError);
  unsetenv("TAVIKO_COM1");
  unsetenv("TAVIKO_COM2");
}

}  // namespace
}  // namespace taviko
