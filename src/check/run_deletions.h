#pragma once

#include <set>
#include <string>

#include "base/run_config.h"
#include "check/config_check.h"

namespace taviko {

// The full DOS paths of the files that a run's deletions remove, slot by slot
// in order, each slot's deletion ending at its first match that it cannot
// delete. Names the rules refuse delete nothing.
std::set<std::string> FilesARunDeletes(const RunConfig& config, CheckServices& services);

}  // namespace taviko
