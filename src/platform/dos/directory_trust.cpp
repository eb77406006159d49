#include "platform/directory_trust.h"

#include <memory>

namespace taviko {
namespace {

// DOS has one user: whoever runs the program may change every directory.
class DosDirectoryTrust final : public DirectoryTrust {
 public:
  bool Applies() override { return false; }
  std::optional<DirectoryRefusal> Weigh(const std::string&, int) override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<DirectoryTrust> OpenDirectoryTrust() {
  return std::make_unique<DosDirectoryTrust>();
}

}  // namespace taviko
