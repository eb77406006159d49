/*
 * Packs serial settings into one BIOS byte, or gives nothing when the speed, data bits or parity
 * have no code.
 */
#include "platform/bios_serial.h"

namespace taviko {

std::optional<std::uint8_t> BiosSerialInitialisation(const SerialSettings& settings) {
  // The position in this list is the speed code, so the order must stay.
  static constexpr int kSpeeds[] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
  int speed_code = -1;
  for (int i = 0; i < 8; ++i) {
    if (kSpeeds[i] == settings.speed) speed_code = i;
  }
  if (speed_code < 0 || settings.data_bits < 5 || settings.data_bits > 8) return std::nullopt;
  int parity_code;
  switch (settings.parity) {
    case 'N':
      parity_code = 0;
      break;
    case 'O':
      parity_code = 1;
      break;
    case 'E':
      parity_code = 3;
      break;
    default:
      return std::nullopt;
  }
  // For 9600,N,8,1 this is 7 << 5 = 0xE0 with 8 - 5 = 3, so 0xE3. Any stop bit count other than 2
  // is coded as one.
  return static_cast<std::uint8_t>(speed_code << 5 | parity_code << 3 |
                                   (settings.stop_bits == 2 ? 4 : 0) | (settings.data_bits - 5));
}

}  // namespace taviko
