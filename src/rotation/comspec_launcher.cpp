/*
 * Turns a command line into one run of the interpreter that the environment names. The line is
 * checked and the path resolved first, then the screen is yielded, the launcher runs, and the
 * screen is resumed before the result is judged. Errors found early therefore leave the screen
 * untouched.
 */
#include "rotation/comspec_launcher.h"

#include <algorithm>
#include <optional>

#include "base/run_error.h"
#include "base/text.h"
#include "platform/file_names.h"

namespace taviko {
namespace {

constexpr std::string_view kComspecPrefix = "COMSPEC=";
constexpr std::string_view kArgumentPrefix = "/C ";

}  // namespace

std::string InterpreterPath(const std::vector<std::string>& environment) {
  auto comspec = std::find_if(environment.begin(), environment.end(), [](const std::string& entry) {
    return entry.starts_with(kComspecPrefix);
  });
  if (comspec == environment.end()) return std::string(kDefaultInterpreter);
  // An entry of exactly "COMSPEC=" yields an empty path, not the default, since the default
  // applies only when no entry matches.
  return comspec->substr(kComspecPrefix.size());
}

CommandInterpreter::CommandInterpreter(ProcessLauncher& launcher, FileSystem& file_system,
                                       const std::vector<std::string>& environment,
                                       TextScreen& screen)
    : launcher_(launcher), file_system_(file_system), environment_(environment), screen_(screen) {}

std::string CommandInterpreter::HostInterpreterPath() const {
  std::string path = InterpreterPath(environment_);
  if (path.starts_with('/')) return path;
  std::optional<std::string> host_path;
  try {
    host_path = file_system_.HostPath(NormaliseFileName(path, file_system_).path);
  } catch (const RunError&) {
    // A name that the DOS rules refuse names no program.
  }
  // Reached with no path both when the name was refused and when the lookup found nothing, so
  // callers see one error for both.
  if (!host_path) Raise(ErrorKind::kIllegalFunctionCall, "starting " + path);
  return *host_path;
}

void CommandInterpreter::Run(const std::string& command_line) {
  if (command_line.size() > kMaxCommandLength)
    Raise(ErrorKind::kIllegalFunctionCall, "command line too long");
  if (command_line.empty()) Raise(ErrorKind::kIllegalFunctionCall, "empty command line");
  std::string host_path = HostInterpreterPath();
  std::string argument_text = JoinText({kArgumentPrefix, command_line});

  screen_.YieldToChild();
  LaunchResult result = LaunchResult::kCannotStart;
  try {
    result = launcher_.Run(host_path, argument_text, environment_);
  } catch (...) {
    // Yield and resume must stay paired when the launcher throws, or the screen would remain
    // handed over.
    screen_.ResumeAfterChild();
    throw;
  }
  screen_.ResumeAfterChild();

  if (result == LaunchResult::kNoMemory) Raise(ErrorKind::kOutOfMemory, "starting " + host_path);
  if (result == LaunchResult::kCannotStart)
    Raise(ErrorKind::kIllegalFunctionCall, "starting " + host_path);
}

}  // namespace taviko
