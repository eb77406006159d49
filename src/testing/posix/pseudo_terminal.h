#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/device_opener.h"

namespace taviko {

// A pseudo-terminal pair standing in for a serial line: what is written to
// the master arrives at the slave, which the program opens as COM1 or COM2.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_name_ = ptsname(master_);
    slave_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    // Raw from the start, so that what the master writes is kept as bytes.
    termios modes{};
    tcgetattr(slave_, &modes);
    cfmakeraw(&modes);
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
  void Send(const std::string& bytes) {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(master_, bytes.data(), bytes.size()));
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
};

// A test whose serial port 1 is a pseudo-terminal: TAVIKO_COM1 names its
// slave while the test runs, and `devices` are the host's devices.
class Com1OverPseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    setenv("TAVIKO_COM1", pty.slave_name().c_str(), 1);
  }
  void TearDown() override { unsetenv("TAVIKO_COM1"); }

  PseudoTerminal pty;
  std::unique_ptr<DeviceOpener> devices = OpenHostDevices();
};

}  // namespace taviko
