#include "rotation/file_rotation.h"

namespace taviko {

// Placeholder until the file rotation lands.
bool IsSlotInUse(std::string_view extension) { return extension != "N/A"; }
void DeleteLiveFiles(RunConfig&, FileSystem&, StepRunner&) {}
void CopyChosenVariants(RunConfig&, TextScreen&, CommandInterpreter&, StepRunner&) {}

}  // namespace taviko
