#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/process_launcher.h"

namespace taviko {

// A launcher for tests: records every start and answers with a set result.
// A child action stands in for what the program does while it runs (write to
// a MemoryDisplay, move its cursor).
class MemoryLauncher final : public ProcessLauncher {
 public:
  struct Start {
    std::string host_path;
    std::string argument_text;
    std::vector<std::string> environment;
  };

  // What every following start gives back; kRan by default.
  void SetResult(LaunchResult result) { result_ = result; }
  // The exit status of every following start that gives kRan; 0 by default.
  void SetExitStatus(int status) { exit_status_ = status; }
  // Runs during every start that gives kRan, with the index of the start.
  void SetChild(std::function<void(std::size_t)> child) { child_ = std::move(child); }

  LaunchOutcome Run(const std::string& host_path, const std::string& argument_text,
                    const std::vector<std::string>& environment) override;

  const std::vector<Start>& Starts() const { return starts_; }
  std::vector<std::string> ArgumentTexts() const;

 private:
  LaunchResult result_ = LaunchResult::kRan;
  int exit_status_ = 0;
  std::function<void(std::size_t)> child_;
  std::vector<Start> starts_;
};

}  // namespace taviko
