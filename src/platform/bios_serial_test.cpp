/*
 * Runs a table of settings through the encoder, covering each speed in its list as well as speeds
 * and parities it must refuse.
 */
#include "platform/bios_serial.h"

#include <gtest/gtest.h>

#include <vector>

namespace taviko {
namespace {

struct InitialisationCase {
  SerialSettings settings;
  // Empty when the settings must be refused; comparing optionals checks that and the value in one
  // step.
  std::optional<std::uint8_t> byte;
};

TEST(BiosSerialInitialisation, SpeedParityStopAndDataBits) {
  // The second row, worked out: speed 2 << 5 = 0x40, even parity 3 << 3 = 0x18, 7 - 5 = 2,
  // together 0x5A.
  std::vector<InitialisationCase> cases = {
      {{9600, 'N', 8, 1}, 0xE3},
      {{300, 'E', 7, 1}, 0x5A},  // the defaults of an empty setting
      {{110, 'E', 7, 2}, 0x1E},
      {{1200, 'O', 5, 1}, 0x88},
      {{2400, 'N', 6, 2}, 0xA5},
      {{150, 'O', 8, 2}, 0x2F},
      {{4800, 'E', 8, 1}, 0xDB},
      {{600, 'N', 7, 1}, 0x62},
      {{19200, 'N', 8, 1}, std::nullopt},
      {{75, 'N', 8, 1}, std::nullopt},
      {{9600, 'M', 8, 1}, std::nullopt},
      {{9600, 'S', 8, 1}, std::nullopt},
  };
  for (const InitialisationCase& c : cases) {
    EXPECT_EQ(BiosSerialInitialisation(c.settings), c.byte)
        << c.settings.speed << "," << c.settings.parity << "," << c.settings.data_bits << ","
        << c.settings.stop_bits;
  }
}

}  // namespace
}  // namespace taviko
