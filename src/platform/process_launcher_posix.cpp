#include "platform/process_launcher.h"

namespace taviko {
namespace {

// Placeholder until the interpreter launch lands.
class HostLauncher final : public ProcessLauncher {
 public:
  LaunchResult Run(const std::string&, const std::string&,
                   const std::vector<std::string>&) override {
    return LaunchResult::kCannotStart;
  }
};

}  // namespace

std::unique_ptr<ProcessLauncher> OpenHostLauncher() { return std::make_unique<HostLauncher>(); }

}  // namespace taviko
