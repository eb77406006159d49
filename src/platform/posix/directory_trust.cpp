/*
 * Refuses host directories by the directory rule when the effective user is 0; for other users it
 * gives no refusal and looks at nothing.
 */
#include "platform/directory_trust.h"

#include <unistd.h>

#include <memory>

#include "platform/posix/directory_walk.h"

namespace taviko {
namespace {

class HostDirectoryTrust final : public DirectoryTrust {
 public:
  bool Applies() override { return geteuid() == 0; }
  std::optional<DirectoryRefusal> Weigh(const std::string& host_path, int dos_looked_up) override {
    if (!Applies()) return std::nullopt;
    // Runner 0 is the user Applies has just confirmed.
    return WeighDirectoryChain(host_path, dos_looked_up, 0);
  }
};

}  // namespace

std::unique_ptr<DirectoryTrust> OpenDirectoryTrust() {
  return std::make_unique<HostDirectoryTrust>();
}

}  // namespace taviko
