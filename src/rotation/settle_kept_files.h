#pragma once

#include <vector>

#include "base/diagnostics.h"
#include "base/run_config.h"
#include "platform/file_system.h"
#include "rotation/delete_live_files.h"

namespace taviko {

// What became of one kept file.
enum class Settled {
  kRemoved,    // its name holds a file again: the deletion is complete
  kPutBack,    // its name was empty: it has it again
  kGone,       // another program settled it
  kStillKept,  // its name holds no file but something else, or the system refused
};

// The rule for one kept file: removed when its name now holds a file, put
// back when the name is empty, else left kept. Never raises.
Settled SettleKeptFile(const KeptFile& kept, FileSystem& file_system);

// After every slot's interpreter has ended or could not start: settles each
// file the deletion kept. One put back says so to `diagnostics`:
// "WELCOME.ANS kept: its replacement failed (COPY WELCOME5.ANS WELCOME.ANS)";
// one left kept says under which name it waits.
void SettleKeptFiles(const std::vector<KeptLiveFile>& kept, const RunConfig& config,
                     FileSystem& file_system, Diagnostics& diagnostics = NoDiagnostics());

}  // namespace taviko
