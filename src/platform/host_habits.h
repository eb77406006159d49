#pragma once

#include <string>
#include <string_view>

namespace taviko {

// What people on this host are used to, for usage texts and hints.
struct HostHabits {
  // "/?" asks a program for its usage, as "--help" does (Windows, DOS).
  bool slash_help = false;
  // The line end of the texts written through the C library: "\r\n" on
  // DOS, whose library writes bytes as they stand ("\n" on Windows, whose
  // text mode turns it into CR LF).
  std::string_view line_end = "\n";
  // The host's interpreter reads "/WORD" in a command line as a switch
  // (cmd.exe, COMMAND.COM), not as part of a name.
  bool slash_is_switch = false;
  // A command that gives a text file CR LF line ends, with NAME where the
  // file's name goes; empty when the host has none to name.
  std::string_view line_end_fix;
};

// The habits of this host. Never fails.
HostHabits ThisHostHabits();

// `habits.line_end_fix` with `name` put in for NAME; empty when there is
// no command.
std::string LineEndFixFor(const HostHabits& habits, std::string_view name);

}  // namespace taviko
