#pragma once

#include <memory>
#include <string>
#include <vector>

namespace taviko {

enum class LaunchResult {
  kRan,          // the program started and has ended, whatever its status
  kNoMemory,     // it could not be started for lack of memory
  kCannotStart,  // it could not be started for any other reason
};

// How a start went, and for a program that ran its exit status: the status
// it gave, or on POSIX 128 plus the number of the signal that ended it.
struct LaunchOutcome {
  LaunchResult result = LaunchResult::kCannotStart;
  int exit_status = 0;
  bool operator==(LaunchResult other) const { return result == other; }
};

// Starts a program with one argument text and an environment, and waits.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // `host_path` is a path of the host system; `argument_text` reaches the
  // program as one argument, unsplit; `environment` is "NAME=value" strings.
  // The child's standard input is the null device, so it can never wait
  // for a key, and Ctrl+C and Ctrl+Break do nothing to it (POSIX: SIGINT and
  // SIGQUIT ignored; Windows: its own process group); its output goes where
  // the program's goes.
  virtual LaunchOutcome Run(const std::string& host_path, const std::string& argument_text,
                            const std::vector<std::string>& environment) = 0;
};

std::unique_ptr<ProcessLauncher> OpenHostLauncher();

}  // namespace taviko
