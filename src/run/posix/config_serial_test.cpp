/*
 * Reads a run configuration through FieldReader from COM1, with the test writing the bytes into
 * the other end of a pseudo terminal. All data is sent before the read starts, so one thread is
 * enough.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "base/run_error.h"
#include "platform/device_opener.h"
#include "run/config_reader.h"
#include "testing/memory_file_system.h"
#include "testing/posix/pseudo_terminal.h"

namespace taviko {
namespace {

using SerialConfigTest = Com1OverPseudoTerminal;

TEST_F(SerialConfigTest, ReadsAWholeConfigurationFromCom1) {
  // The last record ends at a carriage return; nothing after it is waited for.
  pty.Send("Serial\r\n1\r\n\"C:\\ART\\LOGO\"\r\nANS,3\r\nGIF,2\r\nN/A,0\r\nTXT,4\r\nBMP,5\r");
  MemoryFileSystem file_system;
  FieldReader reader(file_system, *devices);
  RunConfig config;
  config.config_name = "COM1:9600,N,8,1";
  ReadRunConfig(reader, config);
  EXPECT_EQ("Serial", config.reserved_text);
  EXPECT_EQ("C:\\ART\\LOGO", config.base_path);
  EXPECT_EQ("GIF", config.slots[1].extension);
  EXPECT_EQ("BMP", config.slots[4].extension);
  EXPECT_EQ(5.0f, config.slots[4].available_count);
  EXPECT_FALSE(reader.IsOpen());
}

// The Ctrl-Z byte (0x1a) stands where the third record, the base path, would start, so the read
// fails there. Fields are stored as they are read: the number from record 2 is already in the
// configuration when the error is thrown.
TEST_F(SerialConfigTest, CtrlZEndsTheData) {
  pty.Send("a\r\n1\r\n\x1a");
  MemoryFileSystem file_system;
  FieldReader reader(file_system, *devices);
  RunConfig config;
  config.config_name = "COM1:";
  EXPECT_THROW(ReadRunConfig(reader, config), RunError);
  EXPECT_EQ(1.0f, config.reserved_number);
}

}  // namespace
}  // namespace taviko
