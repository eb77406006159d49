#include "platform/directory_trust.h"

#include <memory>

namespace taviko {
namespace {

class WindowsDirectoryTrust final : public DirectoryTrust {
 public:
  bool Applies() override { return false; }
  std::optional<DirectoryRefusal> Weigh(const std::string&, int) override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<DirectoryTrust> OpenDirectoryTrust() {
  return std::make_unique<WindowsDirectoryTrust>();
}

}  // namespace taviko
