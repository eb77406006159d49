#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/run_config.h"
#include "run/field_reader.h"

namespace taviko {

inline constexpr std::string_view kDefaultConfigName = "TAVIKO.CFG";
inline constexpr int kRecordCount = 13;

// The configuration name from the command tail: the tail up to its first
// carriage return or NUL, if any; leading blanks dropped (a
// leading tab stays), a-z raised to A-Z, every other byte kept;
// kDefaultConfigName when nothing is left. Never fails.
std::string ChooseConfigName(std::string_view command_tail);

// Whether the configuration name of `command_tail` (ChooseConfigName) is an
// existing file, or a link to one, in the DOS view of `file_system`. False
// for a name the DOS name rules refuse, a device word, a wildcard and
// anything else. Never fails.
bool NamesConfigFile(std::string_view command_tail, FileSystem& file_system);

// Opens `config.config_name` with `reader`, reads the thirteen records into
// `config` (reserved text and number, base path, then extension and count of
// each slot) and closes it. Nothing after the thirteenth record is read.
// Raises on any failure of the open, a read or the close; the reader is then
// left as it was at the failure (possibly open) and `config` partly filled.
//
// `before_step`, when given, is called with 0 before the open, with the
// record's number (1 to kRecordCount) before each read, and with
// kRecordCount + 1 before the close; it changes nothing that is read.
void ReadRunConfig(FieldReader& reader, RunConfig& config,
                   const std::function<void(int step)>& before_step = {});

}  // namespace taviko
