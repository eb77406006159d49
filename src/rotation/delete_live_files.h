#pragma once

#include <string_view>

#include "base/error_regime.h"
#include "base/run_config.h"
#include "platform/file_system.h"

namespace taviko {

// Whether a slot with this extension is in use: its upper-case form is not
// exactly "N/A".
bool IsSlotInUse(std::string_view extension);

// For each slot in use: builds its target name and deletes what that name
// selects. Each failing step is handed to `steps`.
void DeleteLiveFiles(RunConfig& config, FileSystem& file_system, StepRunner& steps);

}  // namespace taviko
