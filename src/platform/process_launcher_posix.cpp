#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/process_launcher.h"

namespace taviko {
namespace {

// Owns a posix_spawnattr_t for the length of one start.
class SpawnAttributes {
 public:
  SpawnAttributes() { ok_ = posix_spawnattr_init(&attributes_) == 0; }
  ~SpawnAttributes() {
    if (ok_) posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // The child starts with the default handling of the break signals (the
  // program ignores them during its run) and with no signal blocked.
  int ForChild() {
    if (!ok_) return ENOMEM;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigset_t no_mask;
    sigemptyset(&no_mask);
    if (int error = posix_spawnattr_setsigdefault(&attributes_, &defaults)) return error;
    if (int error = posix_spawnattr_setsigmask(&attributes_, &no_mask)) return error;
    return posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
  bool ok_ = false;
};

LaunchOutcome FromStartError(int error) {
  return {error == ENOMEM || error == EAGAIN ? LaunchResult::kNoMemory
                                             : LaunchResult::kCannotStart};
}

int ExitStatusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 0;
}

// posix_spawn reports a failed exec through its return value, so a missing
// or unrunnable program is told apart from one that ran and failed.
class HostLauncher final : public ProcessLauncher {
 public:
  LaunchOutcome Run(const std::string& host_path, const std::string& argument_text,
                    const std::vector<std::string>& environment) override {
    // A NUL byte cannot be handed over; cutting the text there would run a
    // different command.
    if (host_path.find('\0') != std::string::npos || argument_text.find('\0') != std::string::npos)
      return {LaunchResult::kCannotStart};
    std::vector<char*> argv{const_cast<char*>(host_path.c_str()),
                            const_cast<char*>(argument_text.c_str()), nullptr};
    std::vector<char*> envp(environment.size() + 1, nullptr);
    std::transform(environment.begin(), environment.end(), envp.begin(),
                   [](const std::string& entry) { return const_cast<char*>(entry.c_str()); });

    SpawnAttributes attributes;
    if (int error = attributes.ForChild()) return FromStartError(error);
    pid_t child = 0;
    if (int error = posix_spawn(&child, host_path.c_str(), nullptr, attributes.get(), argv.data(),
                                envp.data()))
      return FromStartError(error);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) return {LaunchResult::kRan, 0};
    }
    return {LaunchResult::kRan, ExitStatusOf(status)};
  }
};

}  // namespace

std::unique_ptr<ProcessLauncher> OpenHostLauncher() { return std::make_unique<HostLauncher>(); }

}  // namespace taviko
