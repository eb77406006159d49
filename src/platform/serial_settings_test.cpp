/*
 * Runs ParseSerialSettings over tables of texts: some with the four settings and their defaults,
 * some with option words, and some that must be refused. Each failure message carries the text in
 * brackets, so that an empty text or outer blanks can be seen.
 */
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
  // The rows leave out settings at the end, at the start and in between. Those with 110 and 75
  // bits per second cover the default of 2 stop bits, and "110,N,8,1" shows that a written value
  // wins over it.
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

struct OptionsCase {
  std::string text;
  bool check_parity;
  bool cts_handshake;
  bool dsr_handshake;
  bool watch_carrier;
  bool rts_off;
};

TEST(ParseSerialSettings, OptionWordsAfterTheFourSettings) {
  // A handshake flag needs a number above 0, so CS0 and a bare CS both leave it false. In the last
  // row CS0 comes after CS5 and clears what that had set.
  std::vector<OptionsCase> cases = {
      {"9600,N,8,1", false, false, false, false, false},
      {"9600,N,8,1,RS,CS0,DS0,CD0", false, false, false, false, true},
      {"9600,N,8,1,CS1000,DS1000", false, true, true, false, false},
      {"9600,N,8,1,cd500, pe ", true, false, false, true, false},
      {",,,,CS,DS,CD,OP,LF,ASC,BIN,RB,TB", false, false, false, false, false},
      {"1200,E,7,1,OP65535,RB 2048,TB512,BIN,CS5,CS0", false, false, false, false, false},
  };
  for (const OptionsCase& c : cases) {
    SerialSettings settings = ParseSerialSettings(c.text);
    EXPECT_EQ(c.check_parity, settings.check_parity) << "[" << c.text << "]";
    EXPECT_EQ(c.cts_handshake, settings.cts_handshake) << "[" << c.text << "]";
    EXPECT_EQ(c.dsr_handshake, settings.dsr_handshake) << "[" << c.text << "]";
    EXPECT_EQ(c.watch_carrier, settings.watch_carrier) << "[" << c.text << "]";
    EXPECT_EQ(c.rts_off, settings.rts_off) << "[" << c.text << "]";
  }
  // Options must leave the four settings before them as written; none of the values here but the 7
  // data bits is a default.
  SerialSettings settings = ParseSerialSettings("2400,O,7,2,RS,CS0");
  EXPECT_EQ(2400, settings.speed);
  EXPECT_EQ('O', settings.parity);
  EXPECT_EQ(7, settings.data_bits);
  EXPECT_EQ(2, settings.stop_bits);
}

TEST(ParseSerialSettings, BadItemsFail) {
  // Several rows sit just past a limit: "99999999" has one digit too many, and the comma at the
  // end of "9600,N,8,1," makes an empty fifth item, which is no option. "CS-1" fails as an unknown
  // word, since the minus sign is taken as part of the word, while "RB 1 2" fails because the
  // blank inside its number is no digit.
  for (const char* text : {"fast",
                           "0",
                           "-300",
                           "96OO",
                           "99999999",
                           "9600,X",
                           "9600,NN",
                           "9600,N,9",
                           "9600,N,4",
                           "9600,N,8,3",
                           "9600,N,8,0",
                           "9600,N,8,1,",
                           "9600,N,8,1,XX",
                           "9600,N,8,1,RS1",
                           "9600,N,8,1,CS-1",
                           "9600,N,8,1,CS70000",
                           "9600,N,8,1,C S",
                           "9600,N,8,1,RB 1 2",
                           "9600,N,8,1,PE,,LF",
                           "9600,N,8,1,CSX"}) {
    try {
      ParseSerialSettings(text);
      // ADD_FAILURE records the failure without leaving the loop, so the remaining texts are still
      // tried.
      ADD_FAILURE() << "[" << text << "] accepted";
    } catch (const RunError& error) {
      EXPECT_EQ(ErrorKind::kBadFileName, error.kind()) << "[" << text << "]";
    }
  }
}

}  // namespace
}  // namespace taviko
