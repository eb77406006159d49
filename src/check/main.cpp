// taviko-check: reads a configuration as taviko would and says what a run
// would do with it, changing nothing.
#include <cstdio>
#include <exception>
#include <string>

#include "base/command_options.h"
#include "base/version.h"
#include "check/config_check.h"
#include "platform/device_opener.h"
#include "platform/environment.h"
#include "platform/file_ownership.h"
#include "platform/file_system.h"
#include "platform/host_file_facts.h"
#include "platform/host_habits.h"
#include "platform/interpreter_host.h"
#include "run/config_reader.h"
#include "run/program_options.h"

namespace {

// The help is in two parts because the line for --help, printed between them, depends on whether
// the host also takes /?.
constexpr const char kUsage[] =
    "Usage: taviko-check [CONFIG]\n"
    "Read the configuration CONFIG (TAVIKO.CFG in the current directory when none\n"
    "is given) by taviko's own rules and say what a run would do with it:\n"
    "each record, the live file of every slot in use, the variants a pick can\n"
    "choose and whether they exist, and the command interpreter a run starts.\n"
    "Nothing is deleted, copied or started.\n"
    "\n";

constexpr const char kUsageTail[] =
    "      --version  output version information and exit\n"
    "\n"
    "Exit status:\n"
    " 0  a run replaces every live file in use\n"
    " 1  a run shows the configuration report (the configuration cannot be read)\n"
    " 2  a run may leave a live file missing or unchanged\n";

}  // namespace

// Bad options, help and version return before devices are opened or a configuration is checked.
// Otherwise the outcome of CheckConfiguration supplies both the printed text and the exit status.
int main(int argc, char** argv) {
  using namespace taviko;
  try {
    std::string tail = CommandTail(argc, argv);
    HostHabits habits = ThisHostHabits();
    bool slash_help = habits.slash_help;
    // Opened before the options are parsed, because the parser's callback needs it to tell whether
    // an argument names a configuration file.
    std::unique_ptr<FileSystem> file_system = OpenHostFileSystem();
    ProgramOptions options = ParseProgramOptions(
        tail, slash_help,
        [&file_system](std::string_view named) { return NamesConfigFile(named, *file_system); });
    ProgramRequest request = options.request;
    if (request == ProgramRequest::kBadOption) {
      std::string text = BadOptionText("taviko-check", options.complaint, "\n");
      std::fputs(text.c_str(), stderr);
      return kBadOptionExitStatus;
    }
    if (request == ProgramRequest::kHelp) {
      std::fputs(kUsage, stdout);
      std::fputs(slash_help ? "  /?, --help     display this help and exit\n"
                            : "      --help     display this help and exit\n",
                 stdout);
      std::fputs(kUsageTail, stdout);
      return 0;
    }
    if (request == ProgramRequest::kVersion) {
      // Prints by explicit length, so the version text needs no terminating zero; the precision
      // argument of printf must be an int, hence the cast.
      std::printf("taviko-check (Taviko) %.*s\n", static_cast<int>(kVersion.size()),
                  kVersion.data());
      return 0;
    }
    std::unique_ptr<DeviceOpener> devices = OpenHostDevices();
    // The two unique_ptrs keep ownership of the file system and devices, so they must stay alive
    // until CheckConfiguration returns.
    CheckServices services{*file_system,          *devices,        EnvironmentStrings(),
                           ThisInterpreterHost(), FactsOfHostPath, RunsAsRoot()};
    CheckOutcome outcome = CheckConfiguration(options.config_tail, services);
    // Written by length, since ReportText passes bytes below 0x80 through unchanged and fputs
    // would stop at a zero byte.
    std::fwrite(outcome.text.data(), 1, outcome.text.size(), stdout);
    std::fflush(stdout);
    return outcome.exit_status;
  } catch (const std::exception& error) {
    // An exception from the check arrives here before its report is printed, so standard output
    // stays empty and only this message appears.
    std::fprintf(stderr, "taviko-check: %s\n", error.what());
    return kCheckReportShown;
  }
}
