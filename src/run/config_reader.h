#pragma once

#include <string>
#include <string_view>

#include "run/field_reader.h"
#include "run/run_config.h"

namespace taviko {

inline constexpr std::string_view kDefaultConfigName = "TAVIKO.CFG";

// The configuration name from the command tail: leading blanks dropped, a-z
// raised to A-Z, kDefaultConfigName when nothing is left. Never fails.
std::string ChooseConfigName(std::string_view command_tail);

// Opens `config.config_name` with `reader`, reads the thirteen records into
// `config` and closes it. Raises on any failure; the reader is then left as
// it was at the failure (possibly open).
void ReadRunConfig(FieldReader& reader, RunConfig& config);

}  // namespace taviko
