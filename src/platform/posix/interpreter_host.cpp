#include "platform/interpreter_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "base/shell_word.h"
#include "base/text.h"
#include "platform/file_ownership.h"
#include "platform/posix/directory_walk.h"
#include "platform/posix/file_ownership.h"
#include "platform/posix/support.h"
#include "platform/program_location.h"

namespace taviko {
namespace {

#ifdef O_PATH
// Enough to look at it and start it; a program its owner may only run
// (mode 0711) can be weighed too.
constexpr int kProgramOpen = O_PATH | O_NOFOLLOW;
#else
constexpr int kProgramOpen = O_RDONLY | O_NOFOLLOW;
#endif

WeighedProgram PassedOver(std::string reason) { return {std::nullopt, std::move(reason), nullptr}; }

// The weighed program's descriptor, closed when the start is over.
class HeldDescriptor final : public ProgramHold {
 public:
  explicit HeldDescriptor(int fd) : fd_(fd) {}
  int get() const { return fd_.get(); }
  bool valid() const { return fd_.valid(); }

 private:
  UniqueFd fd_;
};

// The drive's root, whose names the DOS view matches, and every host
// directory above it must pass the directory rule for this run's user;
// then the file itself, opened in the root's descriptor without following
// a link, must be a regular file that ImplicitProgramTrust accepts. It is
// started through /proc/self/fd, which reaches the open file itself: a
// file swapped in under its name after the weighing is never started. The
// descriptor is left open across the exec, so that a script started that
// way can be read by its interpreter.
WeighedProgram WeighImplicitProgram(const std::string& host_path) {
  std::size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == host_path.size())
    return PassedOver("it is not a file");
  std::string directory = slash == 0 ? "/" : host_path.substr(0, slash);
  std::string name = host_path.substr(slash + 1);
  UniqueFd held_directory;
  if (auto refusal = WeighDirectoryChain(directory, 1, geteuid(), &held_directory))
    return PassedOver(JoinParts({"the directory ", ShellWord(refusal->host_path),
                                 " above it: ", refusal->problem, " (", refusal->fix, ")"}));
  auto program =
      std::make_unique<HeldDescriptor>(openat(held_directory.get(), name.c_str(), kProgramOpen));
  if (!program->valid())
    return PassedOver(errno == ELOOP ? "it is a symbolic link" : "it cannot be opened");
  struct stat status {};
  if (fstat(program->get(), &status) != 0) return PassedOver("it cannot be looked at");
  // O_PATH with O_NOFOLLOW opens a link itself.
  if (S_ISLNK(status.st_mode)) return PassedOver("it is a symbolic link");
  if (!S_ISREG(status.st_mode)) return PassedOver("it is not a regular file");
  std::optional<FileOwnership> ownership = OwnershipOfDescriptor(program->get());
  TrustProblem problem = ImplicitProgramTrust(ownership);
  if (problem != TrustProblem::kTrusted)
    return PassedOver(TrustReason(problem, *ownership, host_path, "root or the run's own user"));
  std::string start_path = "/proc/self/fd/" + std::to_string(program->get());
  if (access(start_path.c_str(), F_OK) != 0)
    return PassedOver("there is no /proc/self/fd to start it from what was weighed");
  return {start_path, "", std::move(program)};
}

}  // namespace

InterpreterHost ThisInterpreterHost() {
  InterpreterHost host;
  // A \COMMAND.COM that another account planted, or could swap in, would
  // run with the run's rights.
  host.implicit_command_com = ImplicitCommandCom::kWhenTrusted;
  host.ownership = OwnershipOfHostPath;
  host.weigh = WeighImplicitProgram;
  std::optional<std::string> directory = ProgramDirectory();
  if (!directory || directory->empty()) return host;
  host.fallback_path = *directory;
  if (host.fallback_path.back() != '/') host.fallback_path += '/';
  host.fallback_path += "taviko-command";
  return host;
}

}  // namespace taviko
