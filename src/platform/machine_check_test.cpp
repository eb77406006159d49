/*
 * Checks the verdicts of CheckMachine against a table of probes and the form of each refusal
 * message. A further test reads dos/start.asm as text and looks for the same messages there.
 * Changing a message therefore means changing both places.
 */
#include "platform/machine_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace taviko {
namespace {

struct MachineCase {
  const char* what;
  MachineProbe probe;
  MachineFit fit;
};

TEST(CheckMachine, ProcessorAndMode) {
  // Each row leaves fpu_status at 0, which counts as a coprocessor that answered. In the 286 row,
  // 0x0002 & 0xF000 is 0 both times, so the first test passes it on and the second refuses it.
  std::vector<MachineCase> cases = {
      {"8086: bits 12-15 stay set", {0xF002, 0xF002, 0x0000}, MachineFit::kNeeds386},
      {"286 in real mode: they stay clear", {0x0002, 0x0002, 0xFFF0}, MachineFit::kNeeds386},
      {"386 in real mode", {0x0002, 0x7002, 0xFFF0}, MachineFit::kFits},
      {"486 in real mode, NT bit settable", {0x0002, 0xF002, 0x0010}, MachineFit::kFits},
      {"386 under EMM386: PE set", {0x0002, 0x7002, 0xFFF1}, MachineFit::kNeedsPlainDos},
      {"a Windows DOS box: PE set, IOPL 3", {0x3002, 0x7202, 0x0011}, MachineFit::kNeedsPlainDos},
      {"8086 with MSW garbage: the processor decides",
       {0xF002, 0xF002, 0xFFFF},
       MachineFit::kNeeds386},
  };
  for (const MachineCase& c : cases) EXPECT_EQ(CheckMachine(c.probe), c.fit) << c.what;
}

TEST(RefusalMessage, OneLineForEachRefusal) {
  EXPECT_TRUE(RefusalMessage(MachineFit::kFits).empty());
  for (MachineFit fit :
       {MachineFit::kNeeds386, MachineFit::kNeedsPlainDos, MachineFit::kNeedsCoprocessor}) {
    std::string_view message = RefusalMessage(fit);
    EXPECT_FALSE(message.empty());
    // 79 characters fit on one row of an 80-column screen.
    EXPECT_LE(message.size(), 79u) << message;
    EXPECT_EQ(message.find('\n'), std::string_view::npos);
  }
}

// The start-up decides in assembly; its messages are these.
TEST(RefusalMessage, StartUpSaysTheSame) {
  std::ifstream file(std::string(TAVIKO_SOURCE_DIR) + "/dos/start.asm");
#ifdef _WIN32
  // Under wine the source tree may lie outside every drive.
  if (!file) GTEST_SKIP() << "dos/start.asm cannot be read here";
#endif
  ASSERT_TRUE(file) << "dos/start.asm cannot be read";
  std::stringstream text;
  text << file.rdbuf();
  for (MachineFit fit :
       {MachineFit::kNeeds386, MachineFit::kNeedsPlainDos, MachineFit::kNeedsCoprocessor}) {
    // The whole assembler line is matched: the message in quotes, carriage return, line feed and
    // the '$' that ends a string for DOS output.
    std::string line = "db '" + std::string(RefusalMessage(fit)) + "', 13, 10, '$'";
    EXPECT_NE(text.str().find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace taviko
