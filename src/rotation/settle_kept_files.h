#pragma once

#include <string>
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

// The rule for one kept file: removed when its name now holds another
// regular file (FileSystem::PutBack proves it), put back when the name is
// empty, else left kept; then `why` (when given) says what holds the name
// or what went wrong. Never raises.
Settled SettleKeptFile(const KeptFile& kept, FileSystem& file_system, std::string* why = nullptr);

// After every slot's interpreter has ended or could not start: settles each
// file the deletion kept. One put back says so to `diagnostics`:
// "WELCOME.ANS kept: its replacement failed (COPY WELCOME5.ANS WELCOME.ANS)"
// (after an interpreter that ended with status 0: "its replacement is
// missing after the copy", and nothing when another run keeps a file of
// that name now: it is rotating it);
// one left kept says under which name it waits and what holds its name.
void SettleKeptFiles(const std::vector<KeptLiveFile>& kept, const RunConfig& config,
                     FileSystem& file_system, Diagnostics& diagnostics = NoDiagnostics());

}  // namespace taviko
