#include <unistd.h>

#include "platform/display.h"

namespace taviko {

// Placeholder until the terminal display lands.
bool StandardOutputIsConsole() { return isatty(STDOUT_FILENO) == 1; }

std::unique_ptr<Display> OpenConsoleDisplay() { return OpenNullDisplay(); }

}  // namespace taviko
