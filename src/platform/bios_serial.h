#pragma once

#include <cstdint>
#include <optional>

#include "platform/serial_port.h"

namespace taviko {

// The initialisation byte of the PC BIOS serial services (int 14h AH=00h)
// for the settings: speed in bits 7-5 (110, 150, 300, 600, 1200, 2400, 4800,
// 9600), parity in bits 4-3 (none 00, odd 01, even 11), two stop bits in
// bit 2, data bits less 5 in bits 1-0. Nothing for a speed outside that
// list or for mark and space parity, which the BIOS cannot set.
std::optional<std::uint8_t> BiosSerialInitialisation(const SerialSettings& settings);

}  // namespace taviko
