#pragma once

#include <vector>

#include "base/run_config.h"
#include "check/config_check.h"
#include "check/report_text.h"

namespace taviko {

// Says what a run would do with slot k (1 to 5): whether it is in use, its
// live file and whether a run can delete it, the numbers its pick can draw
// (`draws`) and whether their variants exist. True when a run may leave
// the live file missing or unchanged.
bool ReportSlot(int k, const RunConfig& config, const std::vector<float>& draws,
                CheckServices& services, ReportText& report);

}  // namespace taviko
