#pragma once

#include <string>
#include <string_view>

namespace taviko {

// What the first word of a command tail asks a program for, read as GNU
// programs read their options.
enum class OptionRequest {
  kNone,          // no option: the tail is the program's own (a name, /C ...)
  kHelp,          // --help (or an abbreviation of it, --he), or /? where it is the help
  kVersion,       // --version (or --vers, ...)
  kUnrecognized,  // any other word that begins with "-"
};

struct TailOption {
  OptionRequest request = OptionRequest::kNone;
  // With kUnrecognized, what GNU getopt says of it: "unrecognized option
  // '--word'", "invalid option -- 'x'" or "option '--help' doesn't allow an
  // argument".
  std::string complaint;
  // Where the program's own part of the tail begins: 0, or past a first
  // word "--" and the blanks after it (GNU's end of the options).
  std::size_t rest = 0;
};

// Reads the first word of `command_tail` (after leading blanks, up to a
// blank; everything from a carriage return on is ignored, as in a DOS
// command tail). "/?" as the whole tail is the help when `slash_help` (DOS
// and Windows); elsewhere a word that does not begin with "-", and "-"
// alone, is no option. Long options may be abbreviated while they stay
// unambiguous. Only the first word is read: "--help x" is the help. Never
// fails.
TailOption ReadTailOption(std::string_view command_tail, bool slash_help);

// The two lines GNU programs write on standard error for a bad option:
// "PROGRAM: COMPLAINT" and "Try 'PROGRAM --help' for more information.",
// each ended by `line_end`.
std::string BadOptionText(std::string_view program, std::string_view complaint,
                          std::string_view line_end);

// The exit status after a bad option, as GNU programs end.
inline constexpr int kBadOptionExitStatus = 2;

}  // namespace taviko
