#pragma once

#include "base/diagnostics.h"
#include "base/error_regime.h"
#include "base/run_config.h"
#include "rotation/command_interpreter.h"
#include "screen/text_screen.h"

namespace taviko {

inline constexpr int kCopyRowBase = 14;
inline constexpr int kCopyMessageColumn = 28;

// For each slot in use: builds the copy command line, runs it through the
// interpreter from row 14 + k, column 1, and writes the message line from
// column 28; a slot the deletion gave up (its live file could not be moved
// aside) runs no interpreter, but its message is written as for any other.
// Each failing step is handed to `steps`. A live file left
// unreplaced is said to `diagnostics`, one line each: a command line that
// is not built, an interpreter that cannot be started or that ends with a
// status other than 0 (no failure of the run), and any other abandoned step.
void CopyChosenVariants(RunConfig& config, TextScreen& screen, CommandInterpreter& interpreter,
                        StepRunner& steps, Diagnostics& diagnostics = NoDiagnostics());

}  // namespace taviko
