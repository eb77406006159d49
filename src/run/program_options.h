#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace taviko {

// What a command tail asks taviko (or taviko-check) for.
enum class ProgramRequest {
  kRun,        // a run, `config_tail` naming the configuration
  kHelp,       // the usage on standard output, exit status 0
  kVersion,    // the version on standard output, exit status 0
  kBadOption,  // BadOptionText(complaint) on standard error, kBadOptionExitStatus
};

struct ProgramOptions {
  ProgramRequest request = ProgramRequest::kRun;
  std::string complaint;         // with kBadOption, as ReadTailOption gives it
  std::string_view config_tail;  // with kRun: the part of the tail that names the configuration
};

// Reads a command tail as GNU programs read their options (ReadTailOption):
// --help and --version (and "/?" when `slash_help`) ask for the usage or
// the version, any other word that begins with "-" is a bad option, and
// "--" ends the options. A tail that begins with a bad option still names
// the configuration when `names_a_file` says that such a file exists (it
// is asked only then, with the whole tail). `config_tail` views
// `command_tail`. Fails only as `names_a_file` fails.
ProgramOptions ParseProgramOptions(std::string_view command_tail, bool slash_help,
                                   const std::function<bool(std::string_view)>& names_a_file);

// The usage, lines ended by `line_end`; "/?" is named when `slash_help`.
std::string UsageText(bool slash_help, std::string_view line_end);

// "taviko (Taviko) VERSION" and `line_end`.
std::string VersionText(std::string_view line_end);

}  // namespace taviko
