#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "platform/file_names.h"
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

// "reserved text", "reserved number", "base path", "extension 2", "count 2"
// for the records 1 to 13.
std::string RecordKind(int number);

// What taviko-check and a run say of records that took in line feeds
// without a carriage return before them (`records`, their numbers in
// order, at least one): "line feeds without a carriage return were taken
// into records 1 (reserved text), 3 (base path): a line ends only at a
// carriage return, so a file saved with Unix line ends runs several lines
// into one record; " and the LoneLineFeedHint for `host_file`.
std::string LoneLineFeedWarning(const std::vector<int>& records, const HostHabits& habits,
                                std::string_view host_file);

// What to do about a host file that its DOS name misses: "the host file
// rotation.conf is reached only by its alias ROTATI~1.CON: name it
// ROTATI~1.CON, or rename it to an 8.3 name such as rotation.con". For a
// variant (`variant`) the alias is no way out, since the numbers of a slot
// must line up: "rename it to a name of at most eight characters before
// the dot", or "... such as welcome1.htm, and write the extension HTM".
std::string LongNameHint(const LongNamedFile& file, bool variant);

// "the host directory bbs-screens is reached only by its alias BBS-SC~1:
// write BBS-SC~1 in its place, or rename it to an 8.3 name".
std::string LongDirectoryHint(const LongNamedDirectory& directory);

// The reason of `failure`, with the line-end hint when lone line feeds were
// read: what the configuration report's line on standard error says.
std::string ConfigFailureReason(const ConfigFailure& failure, const HostHabits& habits,
                                std::string_view host_file);

// The host path of the configuration file `config_name`, for a command
// that mends it; the name as written when it names no host file. Never
// raises but for memory.
std::string ConfigHostFile(const std::string& config_name, FileSystem& file_system);

// For a configuration file that does not exist: the LongNameHint of the
// host file that its name as written means; empty when there is none.
std::string ConfigNotFoundHint(const std::string& config_name, FileSystem& file_system);

// For a configuration file whose directory was not found: the
// LongDirectoryHint of the host directory on its way that only an alias
// reaches; empty when there is none. (taviko-check says it; a run's line
// keeps to the reason, which TAVIKO.EXE, on a system without long names,
// carries alone.)
std::string ConfigDirectoryHint(const std::string& config_name, FileSystem& file_system);

// The line on standard error that goes with the configuration report:
// "NAME cannot be read: REASON". Every reason for the report is said this
// way, one line per run.
std::string ConfigReportLine(std::string_view config_name, std::string_view reason);

}  // namespace taviko
