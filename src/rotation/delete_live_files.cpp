#include "rotation/delete_live_files.h"

#include <string_view>

#include "base/run_error.h"
#include "base/text.h"
#include "base/upper_case.h"
#include "platform/file_names.h"

namespace taviko {
namespace {

constexpr std::string_view kUnusedExtension = "N/A";

// Deletes every ordinary file that a name selects, in the order of the
// search; the first one that cannot be deleted ends the deletion.
void DeleteByName(const std::string& name, FileSystem& file_system) {
  NormalisedName normalised = NormaliseFileName(name, file_system);
  std::vector<std::string> matches = file_system.FindFiles(normalised.path);
  if (matches.empty()) Raise(ErrorKind::kFileNotFound, "delete " + name);
  std::string directory = normalised.path.substr(0, normalised.path.find_last_of("\\/") + 1);
  for (const std::string& match : matches) {
    try {
      file_system.Delete(directory + match);
    } catch (const RunError& error) {
      Raise(error.kind() == ErrorKind::kPathFileAccessError ? ErrorKind::kPathFileAccessError
                                                            : ErrorKind::kFileNotFound,
            "delete " + directory + match);
    }
  }
}

}  // namespace

bool IsSlotInUse(std::string_view extension) {
  return UpperCaseForm(extension) != kUnusedExtension;
}

void DeleteLiveFiles(RunConfig& config, FileSystem& file_system, StepRunner& steps) {
  for (RotationSlot& slot : config.slots) {
    bool in_use = false;
    steps.RunStep([&] { in_use = IsSlotInUse(slot.extension); });
    if (!in_use) continue;
    steps.RunStep([&] { slot.target_name = JoinText({config.base_path, ".", slot.extension}); });
    steps.RunStep([&] { DeleteByName(slot.target_name, file_system); });
  }
}

}  // namespace taviko
