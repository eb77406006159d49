#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "platform/file_system.h"
#include "platform/interpreter_host.h"
#include "platform/process_launcher.h"
#include "screen/text_screen.h"

namespace taviko {

inline constexpr std::size_t kMaxCommandLength = 124;
inline constexpr std::string_view kDefaultInterpreter = "\\COMMAND.COM";

// The interpreter's path as the environment gives it: the rest of the first
// string that begins with exactly "COMSPEC=", else (also when that rest is
// empty: an empty COMSPEC counts as none) kDefaultInterpreter.
std::string InterpreterPath(const std::vector<std::string>& environment);

// Where the interpreter of a run comes from.
enum class InterpreterSource {
  kComspec,      // the environment's COMSPEC
  kCommandCom,   // no COMSPEC: \COMMAND.COM on the current drive
  kHostDefault,  // no COMSPEC and no \COMMAND.COM taken: the host's own (InterpreterHost)
};

struct InterpreterChoice {
  InterpreterSource source = InterpreterSource::kComspec;
  // The name as given: COMSPEC's value, "\COMMAND.COM" or the host path of
  // the host's default.
  std::string written;
  // The host path that is started; nullopt when the name reaches no
  // existing file (or the host has no default).
  std::optional<std::string> host_path;
  // The path the launcher is given when it is not host_path: one that
  // reaches the file that was weighed (InterpreterHost::weigh), open while
  // `hold` lives.
  std::optional<std::string> start_path;
  std::unique_ptr<ProgramHold> hold;
  // Why an existing \COMMAND.COM was not taken ("\COMMAND.COM
  // (/srv/command.com) is passed over: it is owned by user 1001, ...");
  // empty when none was passed over.
  std::string passed_over;
};

// Maps a DOS path to the host path of the existing file it names; nullopt
// when there is none or the name rules refuse the name.
using DosLookup = std::function<std::optional<std::string>(const std::string&)>;

// Which program a run starts as its interpreter. With COMSPEC: a value that
// begins with "/" is a host path, and so is one of the form "C:\..." where
// the host has native drive paths (its code page 437 bytes as UTF-8); any
// other value is a DOS path, looked up. Without COMSPEC (or with an empty
// one): \COMMAND.COM when the lookup finds it and the host takes it
// (InterpreterHost::implicit_command_com; with kWhenTrusted only when
// ImplicitProgramTrust accepts its owner and mode), else the host's
// default.
InterpreterChoice ChooseInterpreter(const std::vector<std::string>& environment,
                                    const InterpreterHost& host, const DosLookup& lookup);

// The lookup through the DOS view: NormaliseFileName, then the host path.
std::optional<std::string> LookUpDosName(const std::string& name, FileSystem& file_system);

// The environment handed to the interpreter: the program's own strings, in
// their order; where the host's COPY would ask before overwriting, every
// string named COPYCMD (in any letter case) is left out and COPYCMD=/Y is
// put at the end, so that the child never waits for an answer.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& environment,
                                          const InterpreterHost& host);

// Runs command lines through the chosen interpreter ("/C " and the line as
// its one argument), handing the screen over around each.
class CommandInterpreter {
 public:
  CommandInterpreter(ProcessLauncher& launcher, FileSystem& file_system,
                     const std::vector<std::string>& environment, TextScreen& screen,
                     InterpreterHost host = {});

  // Runs one command line, waits for the interpreter and returns its exit
  // status, which the caller may report but that is no failure. Raises
  // kIllegalFunctionCall, before anything starts and before the screen is
  // handed over, for a line longer than kMaxCommandLength, for an empty
  // line (an interpreter given nothing to do would wait for the keyboard),
  // and when the interpreter names no existing file (ChooseInterpreter).
  // Raises kOutOfMemory when the program cannot be started for lack of
  // memory, kIllegalFunctionCall when it cannot be started for any other
  // reason; the screen has been handed over and taken back then.
  int Run(const std::string& command_line);

  // After a Run that raised: why, in plain words ("the interpreter
  // \COMMAND.COM does not exist").
  const std::string& FailureReason() const { return failure_reason_; }

 private:
  [[noreturn]] void Fail(ErrorKind kind, std::string reason);

  ProcessLauncher& launcher_;
  FileSystem& file_system_;
  const std::vector<std::string>& environment_;
  TextScreen& screen_;
  InterpreterHost host_;
  std::string failure_reason_;
};

}  // namespace taviko
