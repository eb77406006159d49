#include "rotation/file_rotation.h"

namespace taviko {

// Placeholder until the deletion of live files lands.
bool IsSlotInUse(std::string_view extension) { return extension != "N/A"; }
void DeleteLiveFiles(RunConfig&, FileSystem&, StepRunner&) {}

}  // namespace taviko
