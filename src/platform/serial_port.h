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
};

// Reads "speed,parity,data,stop" as written after "COM1:". Items may be
// missing or empty and take the defaults 300, E, 7 and 1 (2 stop bits at 110
// bit/s and below); blanks around items are ignored, letters in any case.
// Raises kBadFileName for an item that is not a whole number or parity
// letter, a speed of 0, data bits outside 5..8, stop bits other than 1 or 2,
// or more than four items.
SerialSettings ParseSerialSettings(std::string_view text);

// Opens a serial device for reading with the given settings: raw input, no
// flow control, modem lines ignored, an exclusive advisory lock (flock) held
// while open; the device's previous settings are put back at the close.
// Raises kDeviceUnavailable when it cannot be opened, is not a terminal
// device, refuses the settings or does not take the speed (checked after
// setting; framing is not, as pseudo-terminals report their own);
// kPathFileAccessError when another program holds the lock. A refused read
// raises kDeviceIoError.
std::unique_ptr<ReadStream> OpenSerialDevice(const std::string& device_path,
                                             const SerialSettings& settings);

}  // namespace taviko
