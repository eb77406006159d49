#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/error_regime.h"
#include "base/run_config.h"
#include "platform/file_system.h"

namespace taviko {

// Whether a slot with this extension is in use: its upper-case form is not
// exactly "N/A".
bool IsSlotInUse(std::string_view extension);

// A live file that the deletion kept aside (FileSystem::Keep) until the run
// knows whether it was replaced (SettleKeptFiles).
struct KeptLiveFile {
  int slot_number = 0;
  std::string label;  // its name in lines: the target name, or a wildcard's match
  KeptFile kept;
};

// For each slot in use: builds its target name and deletes what that name
// selects, keeping each file aside instead of removing it; gives the kept
// files, also those of a step that was abandoned later. Kept files that a
// killed run left in the directory are settled first, without a line (put
// back where their name is empty, else removed). A match that vanished
// since the search counts as absent. A match that is there but cannot be
// moved aside (its kept name taken, the file locked, the move refused)
// gives the slot up: what its name selected goes back at once, the slot's
// `given_up` is set so that nothing is copied for it, and one line says
// so; the live file is never replaced without its old bytes kept. Each failing step is handed to
// `steps`, and what an abandoned step leaves undone is said to `diagnostics`: a name that is not
// built, a name the name rules refuse, a match that cannot be deleted. A name that selects nothing
// (the first run) fails without a line: the copy makes the live file then.
std::vector<KeptLiveFile> DeleteLiveFiles(RunConfig& config, FileSystem& file_system,
                                          StepRunner& steps,
                                          Diagnostics& diagnostics = NoDiagnostics());

}  // namespace taviko
