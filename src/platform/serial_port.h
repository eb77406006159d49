#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace taviko {

// The host's own device for serial port 1 or 2: /dev/ttyS0 and /dev/ttyS1,
// \\.\COM1 and \\.\COM2 on Windows.
std::string DefaultSerialDevice(int port);

// The line settings of a serial port.
struct SerialSettings {
  int speed = 300;    // bits per second
  char parity = 'E';  // N, E, O, S (space) or M (mark)
  int data_bits = 7;  // 5 to 8
  int stop_bits = 1;  // 1 or 2
  // From the option words after the four settings:
  bool check_parity = false;   // PE: bytes with a parity error are dropped
  bool cts_handshake = false;  // CS with a time-out above 0: RTS/CTS flow control
  bool dsr_handshake = false;  // DS with a time-out above 0
  bool watch_carrier = false;  // CD with a time-out above 0: a lost carrier ends the data
  bool rts_off = false;        // RS: RTS is not raised
};

// Reads "speed,parity,data,stop[,option]..." as written after "COM1:".
// The four settings may be missing or empty and take the defaults 300, E, 7
// and 1 (2 stop bits at 110 bit/s and below). The option words that DOS
// programs take may follow them, each once or more, in any order: RS,
// CS[n], DS[n], CD[n], OP[n], LF, PE, ASC, BIN, RB[n], TB[n], with n a
// whole number up to 65535 (missing: 0). Blanks around items are ignored,
// letters in any case. Raises kBadFileName for a setting that is not a
// whole number or parity letter, a speed of 0, data bits outside 5..8, stop
// bits other than 1 or 2, or an empty or unknown option item.
SerialSettings ParseSerialSettings(std::string_view text);

// Opens a serial device for reading with the given settings: raw input, no
// flow control, modem lines ignored, an exclusive advisory lock (flock) held
// while open; the device's previous settings are put back at the close. Of
// the options, PE (input parity check), CS (RTS/CTS) and CD (carrier) are
// applied where the system can express them (termios: not DS or RS); the
// others only concern writing, buffers or time-outs and change nothing.
// Raises kDeviceUnavailable when it cannot be opened, is not a terminal
// device, refuses the settings or does not take the speed (checked after
// setting; framing is not, as pseudo-terminals report their own);
// kPathFileAccessError when another program holds the lock. A refused read
// raises kDeviceIoError.
std::unique_ptr<ReadStream> OpenSerialDevice(const std::string& device_path,
                                             const SerialSettings& settings);

}  // namespace taviko
