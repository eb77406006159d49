#include "rotation/file_rotation.h"

namespace taviko {

// Placeholder until the copies land.
void CopyChosenVariants(RunConfig&, TextScreen&, CommandInterpreter&, StepRunner&) {}

}  // namespace taviko
