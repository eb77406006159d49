/*
 * Checks which interpreter paths count as cmd.exe reading host names, using a table of host kinds
 * and paths.
 */
#include "check/host_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace taviko {
namespace {

TEST(InterpreterReadsHostNames, OnlyCmdExeOnAHostWithDrivePaths) {
  struct Case {
    bool native_drive_paths;
    std::optional<std::string> path;
    bool reads_host_names;
  };
  // The last component must equal cmd.exe in full, in any letter case and after either kind of
  // slash, so xcmd.exe and cmd.exe.bak fail. The same name on a host without drive paths fails
  // too.
  const Case cases[] = {
      {true, "C:\\windows\\system32\\cmd.exe", true},
      {true, "C:\\WINDOWS\\SYSTEM32\\CMD.EXE", true},
      {true, "D:/tools/Cmd.Exe", true},
      {true, "C:\\DOS\\COMMAND.COM", false},         // DOS name rules
      {true, "C:\\bin\\taviko-command.exe", false},  // the rotator's own COPY
      {true, "C:\\bin\\xcmd.exe", false},
      {true, "C:\\bin\\cmd.exe.bak", false},
      {true, std::nullopt, false},               // no interpreter at all
      {false, "/usr/local/bin/cmd.exe", false},  // POSIX: the DOS view
  };
  for (const Case& c : cases) {
    InterpreterHost host;
    host.native_drive_paths = c.native_drive_paths;
    EXPECT_EQ(InterpreterReadsHostNames(host, c.path), c.reads_host_names)
        << c.path.value_or("(none)");
  }
}

}  // namespace
}  // namespace taviko
