#include "run/program_options.h"

#include "base/command_options.h"
#include "base/text.h"
#include "base/version.h"

namespace taviko {
namespace {

constexpr std::string_view kUsage =
    "Usage: taviko [CONFIG]\n"
    "Rotate files: for each slot in use of the configuration CONFIG (TAVIKO.CFG in\n"
    "the current directory when none is given), delete the live file BASE.EXT,\n"
    "copy one of its variants BASE1.EXT, BASE2.EXT, ... chosen at random over it\n"
    "with the command interpreter, and show the picks in a status table. Nothing\n"
    "is read from the keyboard.\n"
    "\n";

constexpr std::string_view kUsageTail =
    "\n"
    "The configuration is thirteen fields: a text, a number, the base path, and\n"
    "an extension and a count for each of five slots (N/A turns a slot off). Its\n"
    "lines end in CR LF, and its names are DOS names (8.3).\n"
    "\n"
    "Exit status: 0 at every ordinary end, also when the configuration cannot\n"
    "be read (the screen then shows the configuration report, and one line on\n"
    "standard error says why); 255 after a fatal error. A step that fails is\n"
    "named on standard error. Run taviko-check CONFIG first to see what a run\n"
    "would do.\n";

std::string WithLineEnds(std::string_view text, std::string_view line_end) {
  std::string out;
  // Twice the size is enough for a two-character line end even if every character were a line
  // feed; a longer one only makes the string grow.
  out.reserve(text.size() * 2);
  for (char c : text) {
    if (c == '\n') {
      out += line_end;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

ProgramOptions ParseProgramOptions(std::string_view command_tail, bool slash_help,
                                   const std::function<bool(std::string_view)>& names_a_file) {
  TailOption option = ReadTailOption(command_tail, slash_help);
  ProgramOptions options;
  switch (option.request) {
    case OptionRequest::kNone:
      options.config_tail = command_tail.substr(option.rest);
      break;
    case OptionRequest::kHelp:
      options.request = ProgramRequest::kHelp;
      break;
    case OptionRequest::kVersion:
      options.request = ProgramRequest::kVersion;
      break;
    case OptionRequest::kUnrecognized:
      if (names_a_file && names_a_file(command_tail)) {
        options.config_tail = command_tail;
      } else {
        options.request = ProgramRequest::kBadOption;
        options.complaint = std::move(option.complaint);
      }
      break;
  }
  return options;
}

std::string UsageText(bool slash_help, std::string_view line_end) {
  return WithLineEnds(
      JoinParts({kUsage,
                 slash_help ? "  /?, --help     display this help and exit\n"
                            : "      --help     display this help and exit\n",
                 "      --version  output version information and exit\n", kUsageTail}),
      line_end);
}

std::string VersionText(std::string_view line_end) {
  return JoinParts({"taviko (Taviko) ", kVersion, line_end});
}

}  // namespace taviko
