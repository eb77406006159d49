#pragma once

#include <string>
#include <vector>

#include "base/run_config.h"
#include "base/run_error.h"
#include "platform/device_opener.h"
#include "platform/file_system.h"
#include "run/config_failure.h"
#include "run/field_reader.h"
#include "run/field_scanner.h"

namespace taviko {

// One record as the run's reader took it.
struct RecordTrace {
  int number = 0;         // 1 to 13
  StreamPosition start;   // its first character after the blanks that start every field
  std::string bytes;      // every byte the read took, separators included
  bool complete = false;  // false for the record whose read failed
};

// A configuration read the way a run reads it (ChooseConfigName's name,
// FieldReader, ReadRunConfig), with what each record took.
struct ConfigTrace {
  RunConfig config;
  std::vector<RecordTrace> records;  // those read, then the one that failed (if any)
  bool read = false;                 // all thirteen records read and the file closed
  int failed_step = 0;               // 0 the open, 1 to 13 a record, 14 the close
  ErrorKind failure = ErrorKind::kFileNotFound;
  // The reader's own words for a file it refused (FieldReader::FailureReason),
  // said after the file's name; empty for other failures.
  std::string failure_reason;
};

// `runs_as_root`: read as a run as root reads (FieldReader).
ConfigTrace TraceRunConfig(const std::string& config_name, FileSystem& file_system,
                           DeviceOpener& devices, bool runs_as_root = false);

// The value a record gave: a text in quotation marks, a number in the
// form the status table uses.
std::string RecordValue(const RunConfig& config, int number);
// The records that took in a line feed without a carriage return before it
// (a file saved with Unix line ends), in order.
std::vector<int> RecordsWithLoneLineFeeds(const ConfigTrace& trace);
// Bytes for a report line: printable ASCII as it is, carriage return, line
// feed and tab as \r, \n and \t, every other byte as \xHH; cut after
// `limit` bytes with "...".
std::string ShownBytes(const std::string& bytes, std::size_t limit = 120);

}  // namespace taviko
