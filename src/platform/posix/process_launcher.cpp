#include "platform/process_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

namespace taviko {
namespace {

// Adds a signal to a set, also one of those that the C library keeps to
// itself and refuses in sigaddset (glibc's 32 and 33): its spawn resets
// the signals of the set by bit, whichever they are.
void AddSignal(sigset_t& set, int signal) {
  if (sigaddset(&set, signal) == 0) return;
#ifdef __GLIBC__
  constexpr int kWordBits = sizeof(set.__val[0]) * CHAR_BIT;
  set.__val[(signal - 1) / kWordBits] |= 1UL << ((signal - 1) % kWordBits);
#endif
}

// The signals that would not be at their default in the child, but for
// the break signals: the ones this process ignores (an ignored signal stays
// ignored across an exec; a caught one is at its default after it anyway),
// and the C library's own, which its spawn ignores in the child until the
// exec, and which sigaction refuses to tell about. The child gets each of
// these at its default (POSIX_SPAWN_SETSIGDEF), and only these.
sigset_t SignalsToReset() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal == SIGINT || signal == SIGQUIT || signal == SIGKILL || signal == SIGSTOP) continue;
    struct sigaction current {};
    bool reset = sigaction(signal, nullptr, &current) != 0 ||
                 ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN);
    if (reset) AddSignal(set, signal);
  }
  return set;
}

// Owns a posix_spawnattr_t for the length of one start.
class SpawnAttributes {
 public:
  SpawnAttributes() { ok_ = posix_spawnattr_init(&attributes_) == 0; }
  ~SpawnAttributes() {
    if (ok_) posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // The child starts with no signal blocked and every signal at its
  // default but the break signals, which stay ignored across the exec.
  int ForChild() {
    if (!ok_) return ENOMEM;
    sigset_t no_mask;
    sigemptyset(&no_mask);
    if (int error = posix_spawnattr_setsigmask(&attributes_, &no_mask)) return error;
    sigset_t to_default = SignalsToReset();
    if (int error = posix_spawnattr_setsigdefault(&attributes_, &to_default)) return error;
    return posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
  bool ok_ = false;
};

// Owns the file actions of one start: the child reads from the null device.
class SpawnFiles {
 public:
  SpawnFiles() {
    ok_ = posix_spawn_file_actions_init(&actions_) == 0;
    if (ok_)
      error_ = posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  ~SpawnFiles() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnFiles(const SpawnFiles&) = delete;
  SpawnFiles& operator=(const SpawnFiles&) = delete;

  int error() const { return ok_ ? error_ : ENOMEM; }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
  int error_ = 0;
};

// Ignores Ctrl+C and the quit key for as long as it lives, whatever the
// caller did, so that the child inherits them ignored; puts back what was
// there before.
class IgnoreBreaks {
 public:
  IgnoreBreaks() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~IgnoreBreaks() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  IgnoreBreaks(const IgnoreBreaks&) = delete;
  IgnoreBreaks& operator=(const IgnoreBreaks&) = delete;

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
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
// or unrunnable program is told apart from one that ran and failed. The
// child reads from the null device and ignores the break signals: it runs
// unattended, and a key typed meanwhile is neither taken by it nor ends it.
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
    SpawnFiles files;
    if (int error = files.error()) return FromStartError(error);
    pid_t child = 0;
    {
      IgnoreBreaks ignore;
      if (int error = posix_spawn(&child, host_path.c_str(), files.get(), attributes.get(),
                                  argv.data(), envp.data()))
        return FromStartError(error);
    }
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
