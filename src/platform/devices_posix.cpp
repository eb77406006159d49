#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/devices.h"
#include "run/run_error.h"

namespace taviko {
namespace {

constexpr cc_t kCtrlD = 0x04;
constexpr char kCtrlZ = 0x1a;

// An open terminal device whose modes are put back when it is closed.
class TerminalStream : public ReadStream {
 public:
  TerminalStream(int fd, const termios& saved_modes) : fd_(fd), saved_modes_(saved_modes) {}
  ~TerminalStream() override {
    if (fd_ < 0) return;
    tcsetattr(fd_, TCSANOW, &saved_modes_);
    close(fd_);
  }
  TerminalStream(const TerminalStream&) = delete;
  TerminalStream& operator=(const TerminalStream&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t n = read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) Raise(ErrorKind::kDeviceIoError, "read device");
    }
  }
  void Close() override {
    int fd = fd_;
    fd_ = -1;
    bool restored = tcsetattr(fd, TCSANOW, &saved_modes_) == 0;
    bool closed = close(fd) == 0;
    if (!restored || !closed) Raise(ErrorKind::kDeviceIoError, "close device");
  }
  bool IsDevice() const override { return true; }

 protected:
  int fd() const { return fd_; }

 private:
  int fd_;
  termios saved_modes_;
};

// The typed lines are echoed from the cursor's place; once a line has been
// delivered, its echo is erased and the cursor put back, so that the screen
// is as it was before the read. Whether the cursor shows is left to the
// display.
class KeyboardStream final : public TerminalStream {
 public:
  KeyboardStream(int fd, const termios& saved_modes) : TerminalStream(fd, saved_modes) {
    Write(kSaveCursor);
  }
  ~KeyboardStream() override {
    if (fd() >= 0) Write(kEraseEcho);
  }
  KeyboardStream(const KeyboardStream&) = delete;
  KeyboardStream& operator=(const KeyboardStream&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t n = TerminalStream::Read(buffer, size);
    if (n > 0 && IsLineDelimiter(buffer[n - 1])) Write(kEraseEcho);
    return n;
  }
  void Close() override {
    Write(kEraseEcho);
    TerminalStream::Close();
  }

 private:
  static constexpr std::string_view kSaveCursor = "\0337";       // ESC 7
  static constexpr std::string_view kEraseEcho = "\0338\033[J";  // ESC 8, ESC [ J

  static bool IsLineDelimiter(char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }
  // The screen is only kept tidy: a refused write changes nothing for the read.
  void Write(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd(), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
};

// Closes a descriptor unless released.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Canonical input with echo and line editing. Enter (a carriage return) and
// Ctrl-Z end a line and are delivered with it; control characters echo as
// ^M, ^Z, so the echo stays on its row. Ctrl-D ends the data.
void SetKeyboardModes(termios& modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  modes.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
#ifdef ECHOCTL
  modes.c_lflag |= ECHOCTL;
#endif
  modes.c_cc[VEOF] = kCtrlD;
  modes.c_cc[VEOL] = '\r';
#ifdef VEOL2
  modes.c_cc[VEOL2] = kCtrlZ;
#endif
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
}

struct SpeedEntry {
  int bits_per_second;
  speed_t code;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

[[noreturn]] void Unavailable(const std::string& what) {
  Raise(ErrorKind::kDeviceUnavailable, what);
}

speed_t SpeedCode(int bits_per_second, const std::string& path) {
  for (const SpeedEntry& entry : kSpeeds)
    if (entry.bits_per_second == bits_per_second) return entry.code;
  Unavailable("serial speed " + path);
}

tcflag_t LineFlags(const SerialSettings& settings, [[maybe_unused]] const std::string& path) {
  constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  tcflag_t flags = kSizes[settings.data_bits - 5];
  if (settings.stop_bits == 2) flags |= CSTOPB;
  if (settings.parity == 'E') flags |= PARENB;
  if (settings.parity == 'O') flags |= PARENB | PARODD;
  if (settings.parity == 'S' || settings.parity == 'M') {
#ifdef CMSPAR
    flags |= PARENB | CMSPAR | (settings.parity == 'M' ? PARODD : 0);
#else
    Unavailable("serial parity " + path);
#endif
  }
  return flags;
}

tcflag_t LineMask() {
  tcflag_t mask = CSIZE | CSTOPB | PARENB | PARODD;
#ifdef CMSPAR
  mask |= CMSPAR;
#endif
  return mask;
}

void SetSerialModes(termios& modes, const SerialSettings& settings, const std::string& path) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF | IXANY | INPCK);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cflag &= ~LineMask();
#ifdef CRTSCTS
  modes.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
#endif
  modes.c_cflag |= CREAD | CLOCAL | LineFlags(settings, path);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  speed_t speed = SpeedCode(settings.speed, path);
  if (cfsetispeed(&modes, speed) != 0 || cfsetospeed(&modes, speed) != 0)
    Unavailable("serial speed " + path);
}

class HostDevices final : public DeviceOpener {
 public:
  std::unique_ptr<ReadStream> OpenKeyboard() override { return OpenTerminalKeyboard(); }
  std::unique_ptr<ReadStream> OpenSerialPort(int port, std::string_view settings) override {
    SerialSettings parsed = ParseSerialSettings(settings);
    const char* chosen = std::getenv(port == 1 ? "TAVIKO_COM1" : "TAVIKO_COM2");
    std::string path = chosen != nullptr && *chosen != '\0' ? chosen
                       : port == 1                          ? "/dev/ttyS0"
                                                            : "/dev/ttyS1";
    return OpenSerialDevice(path, parsed);
  }
};

}  // namespace

std::unique_ptr<DeviceOpener> OpenHostDevices() { return std::make_unique<HostDevices>(); }

std::unique_ptr<ReadStream> OpenTerminalKeyboard() {
  int raw_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (raw_fd < 0) Unavailable("open KYBD:");
  FdGuard guard(raw_fd);
  termios saved{};
  if (tcgetattr(raw_fd, &saved) != 0) Unavailable("open KYBD:");
  termios modes = saved;
  SetKeyboardModes(modes);
  if (tcsetattr(raw_fd, TCSANOW, &modes) != 0) Unavailable("open KYBD:");
  return std::make_unique<KeyboardStream>(guard.Release(), saved);
}

std::unique_ptr<ReadStream> OpenSerialDevice(const std::string& device_path,
                                             const SerialSettings& settings) {
  int raw_fd = open(device_path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (raw_fd < 0) Unavailable("open " + device_path);
  FdGuard guard(raw_fd);
  if (flock(raw_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) Raise(ErrorKind::kPathFileAccessError, "lock " + device_path);
    Unavailable("lock " + device_path);
  }
  termios saved{};
  if (tcgetattr(raw_fd, &saved) != 0) Unavailable("open " + device_path);
  termios modes = saved;
  SetSerialModes(modes, settings, device_path);
  if (tcsetattr(raw_fd, TCSANOW, &modes) != 0) Unavailable("configure " + device_path);
  auto stream = std::make_unique<TerminalStream>(guard.Release(), saved);
  // tcsetattr succeeds when any one setting was made. Only the speed is
  // checked: pseudo-terminals, which stand in for ports, carry bytes
  // without framing and always report 8 data bits without parity.
  termios applied{};
  if (tcgetattr(raw_fd, &applied) != 0 || cfgetispeed(&applied) != cfgetispeed(&modes))
    Unavailable("configure " + device_path);
  int flags = fcntl(raw_fd, F_GETFL);
  if (flags < 0 || fcntl(raw_fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    Unavailable("configure " + device_path);
  return stream;
}

}  // namespace taviko
