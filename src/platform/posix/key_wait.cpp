#include "platform/key_wait.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/terminal.h"

namespace taviko {

bool KeyWaitPossible() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

void DiscardKeysAndWaitForKey() {
  tcflush(STDIN_FILENO, TCIFLUSH);
  RawInput raw(STDIN_FILENO, 1, false);
  char key;
  ssize_t n;
  do {
    n = read(STDIN_FILENO, &key, 1);
  } while (n < 0 && errno == EINTR);
  // A key may send several bytes (an arrow, a function key); they arrive
  // together.
  usleep(20000);
  tcflush(STDIN_FILENO, TCIFLUSH);
}

}  // namespace taviko
