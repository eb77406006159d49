#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <new>
#include <string>

#include "base/command_options.h"
#include "platform/break_guard.h"
#include "platform/byte_sink.h"
#include "platform/clock.h"
#include "platform/device_opener.h"
#include "platform/display.h"
#include "platform/environment.h"
#include "platform/error_output.h"
#include "platform/file_ownership.h"
#include "platform/file_system.h"
#include "platform/host_habits.h"
#include "platform/immediate_exit.h"
#include "platform/interpreter_host.h"
#include "platform/key_wait.h"
#include "platform/process_launcher.h"
#include "platform/utf8_stream.h"
#include "run/config_reader.h"
#include "run/program_options.h"
#include "run/run_sequence.h"

namespace {

constexpr char kOutOfMemoryLine[] = "\r\nOut of memory in memory management\r\n";

// Memory so short that not even the exception of its running out can be
// made (the runtime's reserve for it may be missing) ends in terminate,
// with no exception active. That is the same fatal error as a bad_alloc
// caught below, and takes the same way out, without allocating: the
// message and exit status 255. Any other terminate aborts as before. (The
// exception that terminate handles, if any, is asked of the runtime and
// thrown again as it is, without an exception_ptr and its support.)
[[noreturn]] void EndOnTerminate() {
  bool out_of_memory = true;
  if (abi::__cxa_current_exception_type() != nullptr) {
    try {
      // There is one: the runtime has just said so.
      // cppcheck-suppress rethrowNoCurrentException
      throw;
    } catch (const std::bad_alloc&) {
    } catch (...) {
      out_of_memory = false;
    }
  }
  if (!out_of_memory) std::abort();
  std::fputs(kOutOfMemoryLine, stdout);
  std::fflush(stdout);
  taviko::ExitImmediately(taviko::kFatalExitStatus);
}

// --help, --version and a bad option: answered before anything is drawn
// or read. Returns the exit status, or -1 for a run of the configuration
// that `config_tail` then names.
int AnswerRequest(const std::string& command_tail, taviko::FileSystem& file_system,
                  std::string_view& config_tail) {
  using namespace taviko;
  HostHabits habits = ThisHostHabits();
  ProgramOptions options = ParseProgramOptions(
      command_tail, habits.slash_help,
      [&file_system](std::string_view tail) { return NamesConfigFile(tail, file_system); });
  std::string text;
  switch (options.request) {
    case ProgramRequest::kRun:
      config_tail = options.config_tail;
      return -1;
    case ProgramRequest::kHelp:
      text = UsageText(habits.slash_help, habits.line_end);
      break;
    case ProgramRequest::kVersion:
      text = VersionText(habits.line_end);
      break;
    case ProgramRequest::kBadOption:
      text = BadOptionText("taviko", options.complaint, habits.line_end);
      std::fwrite(text.data(), 1, text.size(), stderr);
      std::fflush(stderr);
      return kBadOptionExitStatus;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace taviko;
  std::set_terminate(EndOnTerminate);
  try {
    std::string command_tail = CommandTail(argc, argv);
    std::unique_ptr<FileSystem> file_system = OpenHostFileSystem();
    std::string_view config_tail;
    if (int status = AnswerRequest(command_tail, *file_system, config_tail); status >= 0)
      return status;
    BreakGuard break_guard;
    bool console = StandardOutputIsConsole();
    std::unique_ptr<Display> display = console ? OpenConsoleDisplay() : OpenNullDisplay();
    std::vector<std::string> environment = EnvironmentStrings();
    std::unique_ptr<ByteSink> standard_output = OpenStandardOutput();
    if (!console && WantsUtf8Stream(environment))
      standard_output = Cp437ToUtf8Sink(std::move(standard_output));
    std::unique_ptr<DeviceOpener> devices = OpenHostDevices();
    std::unique_ptr<ProcessLauncher> launcher = OpenHostLauncher();
    std::unique_ptr<Clock> clock = OpenSystemClock();
    std::function<void()> wait_for_key;
    if (KeyWaitPossible()) wait_for_key = DiscardKeysAndWaitForKey;
    std::unique_ptr<Diagnostics> diagnostics = OpenErrorOutput("taviko", console);
    RunServices services{*display,
                         *standard_output,
                         console,
                         *file_system,
                         *devices,
                         *launcher,
                         *clock,
                         std::move(environment),
                         std::move(wait_for_key),
                         *diagnostics,
                         ThisInterpreterHost(),
                         RunsAsRoot()};
    return RunSequence(config_tail, services);
  } catch (const std::bad_alloc&) {
    // Memory ran out before the run could start (or after it had ended):
    // the fatal error's own line, written without allocating.
    std::fputs(kOutOfMemoryLine, stdout);
    std::fflush(stdout);
    return kFatalExitStatus;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "taviko: %s\n", error.what());
    return kFatalExitStatus;
  }
}
