/*
 * Names the default serial device: /dev/ttyS0 for port 1, /dev/ttyS1 otherwise.
 */
#include <string>

#include "platform/devices.h"

namespace taviko {

std::string DefaultSerialDevice(int port) { return port == 1 ? "/dev/ttyS0" : "/dev/ttyS1"; }

}  // namespace taviko
