#pragma once

#include <string>
#include <string_view>

#include "base/run_error.h"
#include "platform/host_habits.h"
#include "run/field_reader.h"

namespace taviko {

// Where and how a read of the configuration failed.
struct ConfigFailure {
  int step = 0;  // 0 the open, 1 to 13 a record, 14 the close
  ErrorKind kind = ErrorKind::kFileNotFound;
  ConfigSource source = ConfigSource::kFile;
  // Line feeds without a carriage return were read (Unix line ends).
  bool lone_line_feeds = false;
};

// Why the step failed, in plain words ("the file ends after record 1");
// an open of a device word is told as the device's. Never fails.
std::string ReadFailureReason(int step, ErrorKind kind, ConfigSource source = ConfigSource::kFile);

// The hint for a file saved with Unix line ends: "its lines end in LF only:
// save it with CR LF line ends", and ", e.g. COMMAND" when the host names a
// command for `host_file` (quoted for the shell where it needs it).
std::string LoneLineFeedHint(const HostHabits& habits, std::string_view host_file);

// The reason of `failure`, with the line-end hint when lone line feeds were
// read: what the configuration report's line on standard error says.
std::string ConfigFailureReason(const ConfigFailure& failure, const HostHabits& habits,
                                std::string_view host_file);

// The line on standard error that goes with the configuration report:
// "NAME cannot be read: REASON". Every reason for the report is said this
// way, one line per run.
std::string ConfigReportLine(std::string_view config_name, std::string_view reason);

}  // namespace taviko
