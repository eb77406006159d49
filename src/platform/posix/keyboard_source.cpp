#include "platform/keyboard_source.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string_view>

#include "base/run_error.h"
#include "platform/posix/support.h"
#include "platform/posix/terminal_stream.h"

namespace taviko {
namespace {

constexpr cc_t kCtrlD = 0x04;
constexpr char kCtrlZ = 0x1a;

// While the keyboard is open, SIGTERM and SIGHUP first put the terminal's
// modes back and then get the handling they had before (the display's own
// restoring, the end of the process). A signal that was ignored stays so.
struct KeyboardSignalState {
  int fd = -1;
  termios saved{};
};
KeyboardSignalState signal_state;

void RestoreKeyboardModes() { tcsetattr(signal_state.fd, TCSANOW, &signal_state.saved); }

class KeyboardSignalGuard {
 public:
  KeyboardSignalGuard(int fd, const termios& saved)
      : restore_(Noted(fd, saved), {SIGTERM, SIGHUP}, /*take_ignored=*/false) {}

 private:
  // Notes what the step puts back before the step is registered.
  static void (*Noted(int fd, const termios& saved))() {
    signal_state.fd = fd;
    signal_state.saved = saved;
    return RestoreKeyboardModes;
  }

  SignalRestore restore_;
};

[[noreturn]] void Unavailable() { Raise(ErrorKind::kDeviceUnavailable, "open KYBD:"); }

// The typed lines are echoed from the cursor's place; once a line has been
// delivered, its echo is erased and the cursor put back, so that the screen
// is as it was before the read. Whether the cursor shows is left to the
// display.
class KeyboardStream final : public TerminalStream {
 public:
  KeyboardStream(int fd, const termios& saved_modes)
      : TerminalStream(fd, saved_modes), signal_guard_(std::in_place, fd, saved_modes) {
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
    signal_guard_.reset();
  }

 private:
  std::optional<KeyboardSignalGuard> signal_guard_;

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
#ifdef VDSUSP
  modes.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
}

}  // namespace

std::unique_ptr<ReadStream> OpenTerminalKeyboard() {
  int raw_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (raw_fd < 0) Unavailable();
  UniqueFd guard(raw_fd);
  termios saved{};
  if (tcgetattr(raw_fd, &saved) != 0) Unavailable();
  auto stream = std::make_unique<KeyboardStream>(guard.Release(), saved);
  termios modes = saved;
  SetKeyboardModes(modes);
  if (tcsetattr(raw_fd, TCSANOW, &modes) != 0) Unavailable();
  return stream;
}

}  // namespace taviko
