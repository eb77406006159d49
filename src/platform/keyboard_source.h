#pragma once

#include <memory>

#include "platform/file_system.h"

namespace taviko {

// Opens the controlling terminal as the keyboard: lines are typed with echo
// and the terminal's line editing; Enter delivers a carriage return, Ctrl-J
// a line feed, Ctrl-Z is delivered at once as a byte (and does not suspend
// the program), and Ctrl-D at the start of a line ends the data as the end
// of a file would. The echo starts at the cursor's place and is erased once
// its line has been delivered, leaving the screen as it was; the cursor's
// visibility is not touched. The terminal's modes are put back
// when the stream is closed or destroyed. Raises kDeviceUnavailable when
// there is no controlling terminal or its modes cannot be set; a refused
// read raises kDeviceIoError.
std::unique_ptr<ReadStream> OpenTerminalKeyboard();

}  // namespace taviko
