#pragma once

#include <string_view>

#include "platform/file_system.h"
#include "rotation/command_interpreter.h"
#include "run/error_regime.h"
#include "run/run_config.h"
#include "screen/text_screen.h"

namespace taviko {

inline constexpr int kCopyRowBase = 14;
inline constexpr int kCopyMessageColumn = 28;

// Whether a slot with this extension is in use: its upper-case form is not
// exactly "N/A".
bool IsSlotInUse(std::string_view extension);

// For each slot in use: builds its target name and deletes what that name
// selects. Each failing step is handed to `steps`.
void DeleteLiveFiles(RunConfig& config, FileSystem& file_system, StepRunner& steps);

// For each slot in use: builds the copy command line, runs it through the
// interpreter from row 14 + k, column 1, and writes the message line from
// column 28. Each failing step is handed to `steps`.
void CopyChosenVariants(RunConfig& config, TextScreen& screen, CommandInterpreter& interpreter,
                        StepRunner& steps);

}  // namespace taviko
