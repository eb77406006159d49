#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_error.h"
#include "platform/serial_port.h"

namespace taviko {
namespace {

struct SettingsCase {
  std::string text;
  int speed;
  char parity;
  int data_bits;
  int stop_bits;
};

TEST(ParseSerialSettings, ItemsAndDefaults) {
  std::vector<SettingsCase> cases = {
      {"", 300, 'E', 7, 1},
      {"9600,N,8,1", 9600, 'N', 8, 1},
      {"9600", 9600, 'E', 7, 1},
      {"1200,o", 1200, 'O', 7, 1},
      {",,8", 300, 'E', 8, 1},
      {",S,,2", 300, 'S', 7, 2},
      {"2400,M,5,1", 2400, 'M', 5, 1},
      {" 4800 , n , 6 , 2 ", 4800, 'N', 6, 2},
      {"110", 110, 'E', 7, 2},
      {"75,N,8", 75, 'N', 8, 2},
      {"110,N,8,1", 110, 'N', 8, 1},
      {"19200,E,7,", 19200, 'E', 7, 1},
  };
  for (const SettingsCase& c : cases) {
    SerialSettings settings = ParseSerialSettings(c.text);
    EXPECT_EQ(c.speed, settings.speed) << "[" << c.text << "]";
    EXPECT_EQ(c.parity, settings.parity) << "[" << c.text << "]";
    EXPECT_EQ(c.data_bits, settings.data_bits) << "[" << c.text << "]";
    EXPECT_EQ(c.stop_bits, settings.stop_bits) << "[" << c.text << "]";
  }
}

TEST(ParseSerialSettings, BadItemsFail) {
  for (const char* text :
       {"fast", "0", "-300", "96OO", "99999999", "9600,X", "9600,NN", "9600,N,9", "9600,N,4",
        "9600,N,8,3", "9600,N,8,0", "9600,N,8,1,RS", "9600,N,8,1,"}) {
    try {
      ParseSerialSettings(text);
      ADD_FAILURE() << "[" << text << "] accepted";
    } catch (const RunError& error) {
      EXPECT_EQ(ErrorKind::kBadFileName, error.kind()) << "[" << text << "]";
    }
  }
}

}  // namespace
}  // namespace taviko
