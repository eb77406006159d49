#pragma once

#include <string_view>

#include "base/diagnostics.h"
#include "base/error_regime.h"
#include "base/run_config.h"
#include "platform/file_system.h"

namespace taviko {

// Whether a slot with this extension is in use: its upper-case form is not
// exactly "N/A".
bool IsSlotInUse(std::string_view extension);

// For each slot in use: builds its target name and deletes what that name
// selects. Each failing step is handed to `steps`, and what an abandoned
// step leaves undone is said to `diagnostics`: a name that is not built, a
// name the name rules refuse, a match that cannot be deleted. A name that
// selects nothing (the first run) fails without a line: the copy makes the
// live file then.
void DeleteLiveFiles(RunConfig& config, FileSystem& file_system, StepRunner& steps,
                     Diagnostics& diagnostics = NoDiagnostics());

}  // namespace taviko
