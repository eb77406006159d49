#pragma once

#include <optional>
#include <string>

#include "check/report_text.h"
#include "platform/file_system.h"
#include "platform/interpreter_host.h"

namespace taviko {

// Whether the interpreter that a run starts reads each name of a copy line
// as the host does rather than by the DOS name rules: cmd.exe (any letter
// case) on a host whose own paths have drive letters (Windows). It finds
// and overwrites a file by its long name or its short name, in any letter
// case, and applies no 8.3 rule: "WELCOME1.HTML" is the host file
// welcome1.html, not WELCOME1.HTM, and "WELCOMESCREEN.ANS" is
// welcomescreen.ans. `interpreter_path` is the host path it starts.
bool InterpreterReadsHostNames(const InterpreterHost& host,
                               const std::optional<std::string>& interpreter_path);

// For an interpreter that reads host names: the state of the variant
// `source` (as written in the copy line) where it differs from what the
// DOS view finds: "exists: cmd.exe reaches the host file ..." for one its
// DOS name misses, or why a file the DOS name finds is not what cmd.exe
// copies. nullopt when both reach the same file, or neither reaches one.
std::optional<std::string> HostNameVariantState(const std::string& source, FileSystem& files);

// For an interpreter that reads host names: reports what its COPY does with
// the live file `target` (as written) where that differs from the DOS
// view: the host file it overwrites, or the new file it makes, beside the
// file a run deletes. Nothing when both reach the same file, or neither
// reaches one and the name rules take the name. Gives whether the live
// file may be left missing or unchanged; nullopt when it reported nothing.
std::optional<bool> ReportHostNameTarget(const std::string& target, FileSystem& files,
                                         ReportText& report);

}  // namespace taviko
