#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/directory_trust.h"

namespace taviko {

// Directory trust for tests: applies when told to, refuses the host
// directories it was given refusals for, and records every question.
class MemoryDirectoryTrust final : public DirectoryTrust {
 public:
  explicit MemoryDirectoryTrust(bool applies = true) : applies_(applies) {}

  // Weigh refuses `host_path` (and every path below it) from now on.
  void Refuse(const std::string& host_path, std::string problem = "it is writable by others") {
    refusals_[host_path] =
        DirectoryRefusal{host_path, std::move(problem), "chmod g-w,o-w " + host_path};
  }

  bool Applies() override { return applies_; }
  std::optional<DirectoryRefusal> Weigh(const std::string& host_path, int dos_looked_up) override {
    asked_.emplace_back(host_path, dos_looked_up);
    if (!applies_) return std::nullopt;
    for (const auto& [refused, refusal] : refusals_) {
      bool below = host_path == refused ||
                   (host_path.starts_with(refused) && host_path[refused.size()] == '/');
      if (below) return refusal;
    }
    return std::nullopt;
  }

  // Every Weigh so far: the host path and its count of DOS-looked-up directories.
  const std::vector<std::pair<std::string, int>>& Asked() const { return asked_; }

 private:
  bool applies_;
  std::map<std::string, DirectoryRefusal> refusals_;
  std::vector<std::pair<std::string, int>> asked_;
};

}  // namespace taviko
