#pragma once

#include <string>
#include <string_view>

#include "base/run_config.h"
#include "base/run_error.h"

namespace taviko {

// The reason of a failure in plain words, for the lines of a Diagnostics:
// "file not found", "the name breaks the DOS name rules", ...
std::string_view PlainReason(ErrorKind kind);
// The same for a raised error: the host's cause in its own words where it
// told one ("the file server cannot be reached ..."), else its kind's.
std::string_view PlainReason(const RunError& error);

// "slot 3", the name of a slot in those lines where no file name is known.
std::string SlotName(int slot_number);

// The live file of slot k in those lines: its target name, or "the live
// file of slot k" while it has none.
std::string LiveFileLabel(const RotationSlot& slot, int slot_number);

}  // namespace taviko
