/*
 * Chooses the program that will run a command line, starts it and turns what happened into an exit
 * status or a raised error. A run checks the line, resolves COMSPEC, \COMMAND.COM or the host's
 * default to a host path, prepares the child's own environment, and then yields the screen for as
 * long as the launcher works. The checks come before the yield, so a refused line or an unresolved
 * name leaves the screen alone. Failures put their wording into failure_reason_ before raising,
 * where the caller can fetch it until the next run clears it.
 */
#include "rotation/command_interpreter.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "base/cp437.h"
#include "base/run_error.h"
#include "base/text.h"
#include "base/upper_case.h"
#include "platform/file_names.h"

namespace taviko {
namespace {

constexpr std::string_view kComspecPrefix = "COMSPEC=";
constexpr std::string_view kCopyCmdName = "COPYCMD";
constexpr std::string_view kCopyWithoutAsking = "COPYCMD=/Y";
constexpr std::string_view kArgumentPrefix = "/C ";

bool IsNativeDrivePath(std::string_view path) {
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return false;
  char letter = RaiseLetter(path[0]);
  return letter >= 'A' && letter <= 'Z';
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string utf8;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      AppendGlyphUtf8(utf8, byte);
    }
  }
  return utf8;
}

// The place of the "=" is tested first: "copycmd=/-Y" has it at 7 and matches after raising,
// "COPYCMD2=x" has it at 8 and is kept, and an entry without one gives npos, which never equals 7.
bool NamesCopyCmd(const std::string& entry) {
  std::size_t equals = entry.find('=');
  if (equals != kCopyCmdName.size()) return false;
  return RaiseLetters(entry.substr(0, equals)) == kCopyCmdName;
}

// The value of the first COMSPEC string; none when there is none or it is
// empty (an empty COMSPEC= counts as unset).
std::optional<std::string_view> ComspecValue(const std::vector<std::string>& environment) {
  // The search is case-sensitive and stops at the first hit, so an empty first COMSPEC= hides a
  // filled one after it.
  auto comspec = std::find_if(environment.begin(), environment.end(), [](const std::string& entry) {
    return entry.starts_with(kComspecPrefix);
  });
  if (comspec == environment.end() || comspec->size() == kComspecPrefix.size()) return std::nullopt;
  return std::string_view(*comspec).substr(kComspecPrefix.size());
}

}  // namespace

std::string InterpreterPath(const std::vector<std::string>& environment) {
  std::optional<std::string_view> comspec = ComspecValue(environment);
  return comspec ? std::string(*comspec) : std::string(kDefaultInterpreter);
}

InterpreterChoice ChooseInterpreter(const std::vector<std::string>& environment,
                                    const InterpreterHost& host, const DosLookup& lookup) {
  bool has_comspec = ComspecValue(environment).has_value();
  InterpreterChoice choice;
  choice.written = InterpreterPath(environment);
  if (has_comspec) {
    choice.source = InterpreterSource::kComspec;
    if (choice.written.starts_with('/')) {
      // Taken without a look at the disk: a path that names nothing still fills host_path here,
      // and the failure shows only when the launcher tries it.
      choice.host_path = choice.written;
    } else if (host.native_drive_paths && IsNativeDrivePath(choice.written)) {
      choice.host_path = Cp437ToUtf8(choice.written);
    } else {
      choice.host_path = lookup(choice.written);
    }
    // A COMSPEC that leads nowhere returns here with no host_path; neither \COMMAND.COM nor the
    // host's default steps in for it.
    return choice;
  }
  choice.source = InterpreterSource::kCommandCom;
  if (host.implicit_command_com != ImplicitCommandCom::kNever) {
    choice.host_path = lookup(choice.written);
    if (choice.host_path && host.implicit_command_com == ImplicitCommandCom::kWhenTrusted &&
        host.weigh) {
      WeighedProgram weighed = host.weigh(*choice.host_path);
      if (weighed.start_path) {
        // Both have to leave together: weighed dies at the end of this block, and a hold left in
        // it would take start_path's file with it.
        choice.start_path = std::move(weighed.start_path);
        choice.hold = std::move(weighed.hold);
      } else {
        choice.passed_over = JoinParts(
            {kDefaultInterpreter, " (", *choice.host_path, ") is passed over: ", weighed.reason});
        choice.host_path.reset();
      }
    } else if (choice.host_path && host.implicit_command_com == ImplicitCommandCom::kWhenTrusted) {
      std::optional<FileOwnership> ownership =
          host.ownership ? host.ownership(*choice.host_path) : std::nullopt;
      TrustProblem problem = ImplicitProgramTrust(ownership);
      if (problem != TrustProblem::kTrusted) {
        choice.passed_over = JoinParts(
            {kDefaultInterpreter, " (", *choice.host_path, ") is passed over: ",
             TrustReason(problem, *ownership, *choice.host_path, "root or the run's own user")});
        choice.host_path.reset();
      }
    }
    // Passing the file over emptied host_path, so it ends up at the host's default like a file
    // that was not found, with passed_over still telling why.
    if (choice.host_path) return choice;
  }
  choice.source = InterpreterSource::kHostDefault;
  // An empty fallback leaves written empty too, which is how Run tells "no interpreter at all"
  // from a name that does not exist.
  choice.written = host.fallback_path;
  if (!host.fallback_path.empty()) choice.host_path = host.fallback_path;
  return choice;
}

std::optional<std::string> LookUpDosName(const std::string& name, FileSystem& file_system) {
  try {
    return file_system.HostPath(NormaliseFileName(name, file_system).path);
  } catch (const RunError&) {
    // A name that the DOS rules refuse names no program.
    return std::nullopt;
  }
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& environment,
                                          const InterpreterHost& host) {
  if (!host.copy_asks_before_overwriting) return environment;
  // The live file was deleted first, so the host's COPY could only ask
  // about a file whose deletion failed, and nobody is there to answer: the
  // user's own COPYCMD (/-Y asks) gives way to /Y.
  std::vector<std::string> child;
  child.reserve(environment.size() + 1);
  // {"copycmd=/-Y", "PATH=X"} becomes {"PATH=X", "COPYCMD=/Y"}: the old strings have to go, since
  // an added one alone would leave two of the name.
  std::copy_if(environment.begin(), environment.end(), std::back_inserter(child),
               [](const std::string& entry) { return !NamesCopyCmd(entry); });
  child.emplace_back(kCopyWithoutAsking);
  return child;
}

// The environment is kept by reference: it has to outlive the interpreter, and a change to it
// counts from the next Run.
CommandInterpreter::CommandInterpreter(ProcessLauncher& launcher, FileSystem& file_system,
                                       const std::vector<std::string>& environment,
                                       TextScreen& screen, InterpreterHost host)
    : launcher_(launcher),
      file_system_(file_system),
      environment_(environment),
      screen_(screen),
      host_(std::move(host)) {}

void CommandInterpreter::Fail(ErrorKind kind, std::string reason) {
  failure_reason_ = std::move(reason);
  Raise(kind, "starting the command interpreter");
}

int CommandInterpreter::Run(const std::string& command_line) {
  failure_reason_.clear();
  // The limit counts the line without "/C ", so the longest argument text is 124 + 3 = 127 bytes.
  if (command_line.size() > kMaxCommandLength)
    Fail(ErrorKind::kIllegalFunctionCall,
         JoinParts({"the command line is ", std::to_string(command_line.size()),
                    " bytes long, more than the ", std::to_string(kMaxCommandLength),
                    " an interpreter is given"}));
  if (command_line.empty()) Fail(ErrorKind::kIllegalFunctionCall, "there is no copy command line");
  InterpreterChoice choice = ChooseInterpreter(environment_, host_, [&](const std::string& name) {
    return LookUpDosName(name, file_system_);
  });
  if (!choice.host_path) {
    Fail(ErrorKind::kIllegalFunctionCall,
         choice.written.empty()
             ? "there is no COMSPEC, no \\COMMAND.COM and no interpreter of the host's own"
             : JoinParts({"the interpreter ", choice.written, " does not exist"}));
  }
  std::string argument_text = JoinText({kArgumentPrefix, command_line});
  std::vector<std::string> child_environment = ChildEnvironment(environment_, host_);
  file_system_.HandOverTo(child_environment);

  screen_.YieldToChild();
  LaunchOutcome outcome;
  try {
    // choice, and with it the hold, lives until Run returns, so the weighed file stays reachable
    // through the whole start.
    outcome = launcher_.Run(choice.start_path.value_or(*choice.host_path), argument_text,
                            child_environment);
  } catch (...) {
    // Without this a launcher that throws would leave the screen yielded for the rest of the run.
    screen_.ResumeAfterChild();
    throw;
  }
  screen_.ResumeAfterChild();

  if (outcome.result == LaunchResult::kNoMemory)
    Fail(ErrorKind::kOutOfMemory, JoinParts({"the interpreter ", *choice.host_path,
                                             " cannot be started for lack of memory"}));
  if (outcome.result == LaunchResult::kCannotStart)
    Fail(ErrorKind::kIllegalFunctionCall,
         JoinParts({"the interpreter ", *choice.host_path, " cannot be started"}));
  return outcome.exit_status;
}

}  // namespace taviko
