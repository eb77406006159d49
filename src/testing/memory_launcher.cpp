/*
 * Records each start in a list and answers it from the preset result, without launching any
 * process.
 */
#include "testing/memory_launcher.h"

#include <algorithm>

namespace taviko {

LaunchOutcome MemoryLauncher::Run(const std::string& host_path, const std::string& argument_text,
                                  const std::vector<std::string>& environment) {
  starts_.push_back({host_path, argument_text, environment});
  // The start is recorded before the child runs, so the child can look it up in Starts() by this
  // index.
  if (result_ == LaunchResult::kRan && child_) child_(starts_.size() - 1);
  return {result_, result_ == LaunchResult::kRan ? exit_status_ : 0};
}

std::vector<std::string> MemoryLauncher::ArgumentTexts() const {
  std::vector<std::string> texts(starts_.size());
  std::transform(starts_.begin(), starts_.end(), texts.begin(),
                 [](const Start& start) { return start.argument_text; });
  return texts;
}

}  // namespace taviko
