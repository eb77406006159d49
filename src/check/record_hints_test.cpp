/*
 * Runs the hints over small configurations held in memory and compares the whole list of hints, so
 * an extra hint fails a case just as a missing one does. Each configuration goes through
 * TraceRunConfig first, which means the record numbers in the expected texts come from the real
 * trace.
 */
#include "check/record_hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_devices.h"
#include "testing/memory_file_system.h"

namespace taviko {
namespace {

std::vector<std::string> HintsFor(const std::string& config) {
  MemoryFileSystem files;
  MemoryDevices devices;
  files.AddFile("C:\\TAVIKO.CFG", config);
  return RecordHints(TraceRunConfig("TAVIKO.CFG", files, devices));
}

TEST(RecordHintsTest, ShiftedRecordsAreTracedToTheirCause) {
  // Four unused slots follow the slot under test, so a well-formed case has all five.
  const std::string rest = "N/A,0\r\nN/A,0\r\nN/A,0\r\nN/A,0\r\n";
  struct Case {
    std::string config;
    std::vector<std::string> hints;
  };
  // The broken cases expect a single hint although later records are displaced too. After 'ANS 3'
  // in record 4, for example, record 5 holds N/A where a count belongs, and that must stay silent.
  const Case cases[] = {
      {"x\r\n0\r\nWELCOME\r\nANS,3\r\n" + rest, {}},
      {"x\r\n0\r\nWELCOME\r\nANS 3\r\n" + rest,
       {"record 4 (extension 1) holds 'ANS 3': a blank is no separator; write ANS,3"}},
      {"# screens\r\nx\r\n0\r\nWELCOME\r\nANS,3\r\n" + rest,
       {"record 1 (reserved text) holds '# screens': the configuration has no comment lines; "
        "delete that line"}},
      // The reserved number left out: the base path takes the extension.
      {"x\r\nWELCOME\r\nANS,3\r\n" + rest,
       {"record 4 (extension 1) holds '3', a count where an extension belongs: the records have "
        "shifted; each slot is an extension and a count, such as ANS,3"}},
      {"x\r\n0\r\nWELCOME\r\nANS\r\nTXT,3\r\n" + rest,
       {"record 5 (count 1) holds 'TXT', a word where a count belongs: the records have "
        "shifted; each slot is an extension and a count, such as ANS,3"}},
      {"x\r\n0\r\nWELCOME\r\n3\r\nANS,3\r\n" + rest,
       {"record 4 (extension 1) holds '3', a count where an extension belongs: the records have "
        "shifted; each slot is an extension and a count, such as ANS,3"}},
      {"\xEF\xBB\xBFx\r\n0\r\nWELCOME\r\nANS,3\r\n" + rest,
       {"the file starts with a UTF-8 byte order mark (EF BB BF), which becomes part of record "
        "1: save it without one (as plain text, code page 437 or ASCII)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(HintsFor(c.config), c.hints) << c.config;
}

}  // namespace
}  // namespace taviko
