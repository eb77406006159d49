#pragma once

#include <string>
#include <string_view>

namespace taviko {

// What a command tail asks taviko for.
enum class ProgramRequest {
  kRun,      // a run, the tail naming the configuration
  kHelp,     // the usage on standard output, exit status 0
  kVersion,  // the version on standard output, exit status 0
};

// "--help" or "--version" as the whole tail (blanks around it allowed, and
// anything from a carriage return on ignored), and "/?" too when
// `slash_help`, ask for the usage or the version; any other tail is a run.
// Never fails.
ProgramRequest ParseProgramRequest(std::string_view command_tail, bool slash_help);

// The usage, lines ended by `line_end`; "/?" is named when `slash_help`.
std::string UsageText(bool slash_help, std::string_view line_end);

// "taviko (Taviko) VERSION" and `line_end`.
std::string VersionText(std::string_view line_end);

}  // namespace taviko
