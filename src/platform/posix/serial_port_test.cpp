/*
 * Checks opening serial ports by pointing the port variables at a pseudo-terminal and reading its
 * modes back through the slave descriptor. Modes belong to the terminal and not to one descriptor,
 * so the tests see what the port's own open has set, and what Close() puts back.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/run_error.h"
#include "platform/device_opener.h"
#include "testing/posix/pseudo_terminal.h"

namespace taviko {
namespace {

using SerialPortTest = Com1OverPseudoTerminal;

TEST_F(SerialPortTest, AppliesTheSettingsAndPutsTheOldOnesBack) {
  std::unique_ptr<ReadStream> port = devices->OpenSerialPort(1, "1200,N,8,2");
  termios modes{};
  ASSERT_EQ(0, tcgetattr(pty.slave(), &modes));
  EXPECT_EQ(B1200, cfgetispeed(&modes));
  EXPECT_EQ(static_cast<tcflag_t>(CS8), modes.c_cflag & CSIZE);
  EXPECT_NE(0u, modes.c_cflag & CSTOPB);
  EXPECT_EQ(0u, modes.c_cflag & PARENB);
  EXPECT_EQ(0u, modes.c_lflag & ICANON);
  EXPECT_EQ(0u, modes.c_iflag & (ICRNL | IXON));
  EXPECT_TRUE(port->IsDevice());
  port->Close();
  ASSERT_EQ(0, tcgetattr(pty.slave(), &modes));
  // B38400 with one stop bit is what the pseudo-terminal had before the open; the 1200 and two
  // stop bits must be gone.
  EXPECT_EQ(B38400, cfgetispeed(&modes));
  EXPECT_EQ(0u, modes.c_cflag & CSTOPB);
}

TEST_F(SerialPortTest, OptionWordsSetWhatTermiosCanExpress) {
  std::unique_ptr<ReadStream> plain = devices->OpenSerialPort(1, "9600,N,8,1,RS,CS0,DS0,CD0,LF");
  termios modes{};
  ASSERT_EQ(0, tcgetattr(pty.slave(), &modes));
  EXPECT_NE(0u, modes.c_cflag & CLOCAL) << "modem lines ignored";
  EXPECT_EQ(0u, modes.c_iflag & INPCK);
  plain->Close();
  // The 7 data bits and even parity are not checked below, because a pseudo-terminal does not keep
  // them; only the flags it does report are compared.
  std::unique_ptr<ReadStream> watched = devices->OpenSerialPort(1, "9600,E,7,1,CD100,PE,CS500");
  ASSERT_EQ(0, tcgetattr(pty.slave(), &modes));
  EXPECT_EQ(0u, modes.c_cflag & CLOCAL) << "the carrier is watched";
  EXPECT_NE(0u, modes.c_iflag & INPCK) << "parity checked";
#ifdef CRTSCTS
  EXPECT_NE(0u, modes.c_cflag & CRTSCTS) << "RTS/CTS flow control";
#endif
  watched->Close();
}

TEST_F(SerialPortTest, APortHeldByAnotherOpenIsRefused) {
  std::unique_ptr<ReadStream> first = devices->OpenSerialPort(1, "");
  try {
    // Refused even within one process, because a flock lock belongs to the open file and not to
    // the process. The reopening at the end shows that Close() gives the lock up.
    devices->OpenSerialPort(1, "");
    ADD_FAILURE() << "opened twice";
  } catch (const RunError& error) {
    EXPECT_EQ(ErrorKind::kPathFileAccessError, error.kind());
  }
  first->Close();
  devices->OpenSerialPort(1, "")->Close();
}

TEST_F(SerialPortTest, PortsThatCannotBeOpenedFail) {
  struct Case {
    const char* device;
    const char* settings;
    ErrorKind kind;
  };
  // Kept in a variable because the cases hold pointers into it.
  std::string slave = pty.slave_name();
  const Case cases[] = {
      {"/nonexistent/ttyS9", "", ErrorKind::kDeviceUnavailable},
      {"/dev/null", "", ErrorKind::kDeviceUnavailable},         // not a terminal
      {slave.c_str(), "12345", ErrorKind::kDeviceUnavailable},  // no such speed
      {slave.c_str(), "9600,Q", ErrorKind::kBadFileName},
  };
  for (const Case& c : cases) {
    // Set after `devices` was made, so the variable has to be read at each open. The slave is used
    // twice in a row, which works only if the failed open before let go of its lock.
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
  // Points at nothing, so the open of port 2 would fail if it used this variable.
  setenv("TAVIKO_COM1", "/nonexistent/ttyS9", 1);
  std::unique_ptr<DeviceOpener> devices = OpenHostDevices();
  // Sent before the port is opened: the modes are applied with TCSANOW, which does not discard
  // input already waiting.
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
