#pragma once

#include <set>
#include <string>
#include <vector>

#include "base/run_config.h"
#include "check/config_check.h"
#include "check/report_text.h"

namespace taviko {

// Says what a run would do with slot k (1 to 5): whether it is in use, its
// live file and whether a run can delete it, the numbers its pick can draw
// (`draws`) and whether their variants exist. True when a run may leave
// the live file missing or unchanged.
// `deleted` holds what the deletions remove before any copy (FilesARunDeletes
// in check/run_deletions.h):
// a variant among them is missing when its copy runs. With `host_names`
// (InterpreterReadsHostNames) the names of the copy line are also read as
// the interpreter reads them, and the files they reach are reported where
// they differ from the DOS view's.
bool ReportSlot(int k, const RunConfig& config, const std::vector<float>& draws,
                const std::set<std::string>& deleted, bool host_names, CheckServices& services,
                ReportText& report);

}  // namespace taviko
