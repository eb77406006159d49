#pragma once

#include "base/run_config.h"
#include "check/config_check.h"
#include "check/report_text.h"

namespace taviko {

// Says the directory a run as root would refuse (the directory rule, the
// configuration's directory first, then the slots'), with its fix: "error:
// a run as root does not act in /srv/bbs: ...". True when there is one: the
// run then shows the configuration report and changes nothing.
bool ReportRefusedDirectory(const RunConfig& config, CheckServices& services, ReportText& report);

// Warns of a path separator in an extension (E\VICTIM puts the live file
// in a subdirectory named after the base path, X.E, and each variant in
// one of its own, X1.E) and notes one in the base path. Runs keep doing
// what DOS does with such names.
void ReportSeparators(const RunConfig& config, ReportText& report);

}  // namespace taviko
