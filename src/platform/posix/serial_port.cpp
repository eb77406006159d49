/*
 * Opens a serial device for reading with the line settings asked for and returns it as a stream
 * that is given the terminal modes found before. OpenSerialDevice locks the device, saves its
 * modes, changes a copy through SetSerialModes and then applies that copy. A speed or parity that
 * cannot be had therefore raises an error before the device's modes change.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string_view>

#include "base/run_error.h"
#include "platform/posix/terminal_stream.h"

namespace taviko {
namespace {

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

// Takes exact rates only: 9600 gives B9600, while 12345 runs to the end of the table and raises
// kDeviceUnavailable.
speed_t SpeedCode(int bits_per_second, const std::string& path) {
  const SpeedEntry* entry =
      std::find_if(std::begin(kSpeeds), std::end(kSpeeds),
                   [&](const SpeedEntry& e) { return e.bits_per_second == bits_per_second; });
  if (entry == std::end(kSpeeds)) Unavailable("serial speed " + path);
  return entry->code;
}

// `data_bits` must be 5 to 8, as it picks the table entry directly: 7 takes kSizes[2], which is
// CS7.
tcflag_t LineFlags(const SerialSettings& settings, [[maybe_unused]] const std::string& path) {
  constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  tcflag_t flags = kSizes[settings.data_bits - 5];
  if (settings.stop_bits == 2) flags |= CSTOPB;
  if (settings.parity == 'E') flags |= PARENB;
  if (settings.parity == 'O') flags |= PARENB | PARODD;
  if (settings.parity == 'S' || settings.parity == 'M') {
#ifdef CMSPAR
    // With CMSPAR the parity bit is fixed rather than computed: PARODD makes it mark, its absence
    // space.
    flags |= PARENB | CMSPAR | (settings.parity == 'M' ? PARODD : 0);
#else
    Unavailable("serial parity " + path);
#endif
  }
  return flags;
}

// Covers the bits LineFlags may set, to be cleared before its result is ORed in. CSIZE is a field
// of several bits: CS7 put over an old CS8 would still read as CS8.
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
  modes.c_cflag |= CREAD | LineFlags(settings, path);
  // Modem lines are ignored unless the options ask for them; DS and RS
  // have no termios form.
  if (settings.watch_carrier) {
    modes.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
  } else {
    modes.c_cflag |= CLOCAL;
  }
#ifdef CRTSCTS
  if (settings.cts_handshake) modes.c_cflag |= CRTSCTS;
#endif
  // INPCK checks arriving bytes, and IGNPAR drops those that fail instead of passing them on.
  if (settings.check_parity) modes.c_iflag |= INPCK | IGNPAR;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  speed_t speed = SpeedCode(settings.speed, path);
  if (cfsetispeed(&modes, speed) != 0 || cfsetospeed(&modes, speed) != 0)
    Unavailable("serial speed " + path);
}

}  // namespace

std::string DefaultSerialDevice(int port) { return port == 1 ? "/dev/ttyS0" : "/dev/ttyS1"; }

std::unique_ptr<ReadStream> OpenSerialDevice(const std::string& device_path,
                                             const SerialSettings& settings) {
  // O_NONBLOCK keeps the open from waiting for a carrier, since CLOCAL may not be set yet.
  int raw_fd = open(device_path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (raw_fd < 0) Unavailable("open " + device_path);
  UniqueFd guard(raw_fd);
  // Locked before the modes are read: otherwise `saved` could hold the settings of another user of
  // the port, and that user's line would be changed under it.
  if (flock(raw_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) Raise(ErrorKind::kPathFileAccessError, "lock " + device_path);
    Unavailable("lock " + device_path);
  }
  termios saved{};
  if (tcgetattr(raw_fd, &saved) != 0) Unavailable("open " + device_path);
  termios modes = saved;
  SetSerialModes(modes, settings, device_path);
  if (tcsetattr(raw_fd, TCSANOW, &modes) != 0) Unavailable("configure " + device_path);
  // The stream takes the descriptor and the old modes before the checks below, so a failure there
  // destroys the stream, not the guard. `raw_fd` is only borrowed from here on.
  auto stream = std::make_unique<TerminalStream>(guard.Release(), saved);
  // tcsetattr succeeds when any one setting was made. Only the speed is
  // checked: pseudo-terminals, which stand in for ports, carry bytes
  // without framing and always report 8 data bits without parity.
  termios applied{};
  if (tcgetattr(raw_fd, &applied) != 0 || cfgetispeed(&applied) != cfgetispeed(&modes))
    Unavailable("configure " + device_path);
  // Back to blocking, so that VMIN of 1 makes a read wait for a byte instead of failing with
  // EAGAIN.
  int flags = fcntl(raw_fd, F_GETFL);
  if (flags < 0 || fcntl(raw_fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    Unavailable("configure " + device_path);
  return stream;
}

}  // namespace taviko
