#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taviko {

// How taviko-command was asked to run: one command line (after /C), or
// command lines from standard input.
struct Invocation {
  bool usage = false;    // "/?" or "--help": print the usage and end
  bool version = false;  // "--version": print the version and end
  bool single_command = false;
  std::string command_line;  // with single_command: the text after "/C "
  std::string unknown;       // a leading word that is neither /C nor empty
  std::string bad_option;    // what GNU getopt says of a word that begins with "-"
};

// Reads the command tail: "/C" (any case) followed by a blank or the end
// gives the rest, after that one blank, as the one command line; an empty
// tail reads standard input; "/?" alone and the options of ReadTailOption
// ("--help", "--version", "--" and their abbreviations) ask for the usage
// or the version; any other option is told in `bad_option`, anything else
// in `unknown`.
Invocation ParseInvocation(std::string_view tail);

// A command line split into its command word, upper-cased, and the rest.
// The word ends at a blank, tab, slash, comma, semicolon or equals sign.
struct CommandWords {
  std::string command;
  std::string rest;
};
CommandWords SplitCommand(std::string_view line);

// COPY's arguments: the names as written and the switches.
struct CopyArguments {
  std::vector<std::string> names;
  bool verify = false;            // /V: accepted, the data is always flushed
  std::optional<bool> overwrite;  // /Y, /-Y: accepted, COPY never prompts
  std::string error;              // the message when the arguments are wrong
};

// Splits COPY's arguments at blanks, tabs, commas, semicolons and equals
// signs; double quotes group a name with blanks. The switches /A /B /V /Y
// /-Y (any case) stand alone or are glued to the end of a name
// ("LOGO.GIF/B"); a word of a slash and one character (or "-" and one) is a
// switch too, an unknown one; every other slash is a path separator
// ("C:/ART/LOGO.GIF"). An unknown switch, no name or more than two names set
// `error`.
CopyArguments ParseCopyArguments(std::string_view rest);

}  // namespace taviko
