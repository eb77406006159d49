/*
 * Reads a configuration with the run's own reader while keeping the bytes each record took, then
 * words values and bytes for reports. The reader captures into one buffer, and a callback handed
 * to ReadRunConfig cuts that buffer into records as the read goes on.
 */
#include "check/config_trace.h"

#include <exception>
#include <new>

#include "base/number_text.h"
#include "run/config_reader.h"
#include "run/field_reader.h"

namespace taviko {

ConfigTrace TraceRunConfig(const std::string& config_name, FileSystem& file_system,
                           DeviceOpener& devices, bool runs_as_root) {
  ConfigTrace trace;
  trace.config.config_name = config_name;
  FieldReader reader(file_system, devices, runs_as_root);
  std::string taken;
  reader.CaptureInto(&taken);
  StreamPosition before;
  // Copies the captured bytes into the open record and moves its start past the leading blanks:
  // two blanks read from column 5 give column 7. A record already complete is left alone.
  auto finish_record = [&] {
    if (trace.records.empty() || trace.records.back().complete) return;
    RecordTrace& record = trace.records.back();
    record.bytes = taken;
    std::size_t blanks = taken.find_first_not_of(' ');
    if (blanks == std::string::npos) blanks = taken.size();
    record.start = before;
    record.start.offset += blanks;
    record.start.column += blanks;
  };
  // The call for one step shows that the step before it succeeded: the call for record 5 completes
  // record 4. The old bytes must be copied out before the buffer is cleared.
  auto before_step = [&](int step) {
    finish_record();
    if (!trace.records.empty()) trace.records.back().complete = true;
    trace.failed_step = step;
    if (step >= 1 && step <= kRecordCount) {
      taken.clear();
      before = reader.Position();
      trace.records.push_back({step, before, "", false});
    }
  };
  try {
    ReadRunConfig(reader, trace.config, before_step);
    trace.read = true;
  } catch (const RunError& error) {
    trace.failure = error.kind();
    trace.failure_reason = reader.FailureReason();
    // Keeps the bytes taken up to the failure but leaves `complete` false, which marks the record
    // that failed.
    finish_record();
  } catch (const std::bad_alloc&) {
    trace.failure = ErrorKind::kOutOfMemory;
    finish_record();
  }
  try {
    reader.Close();
  } catch (const RunError&) {
    // Already said, or nothing left to say.
  }
  return trace;
}

std::string RecordValue(const RunConfig& config, int number) {
  auto quoted = [](const std::string& text) { return "\"" + ShownBytes(text) + "\""; };
  auto numeric = [](float value) { return TrimLeadingBlanks(StringForm(value)); };
  if (number == 1) return quoted(config.reserved_text);
  if (number == 2) return numeric(config.reserved_number);
  if (number == 3) return quoted(config.base_path);
  // From 4 on, even numbers are extensions and odd ones counts: 4 and 5 give index 0, 12 and 13
  // give index 4.
  const RotationSlot& slot = config.slots[static_cast<std::size_t>((number - 4) / 2)];
  return number % 2 == 0 ? quoted(slot.extension) : numeric(slot.available_count);
}

std::vector<int> RecordsWithLoneLineFeeds(const ConfigTrace& trace) {
  std::vector<int> records;
  for (const RecordTrace& record : trace.records) {
    const std::string& bytes = record.bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
        records.push_back(record.number);
        break;
      }
    }
  }
  return records;
}

std::string ShownBytes(const std::string& bytes, std::size_t limit) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    // Unsigned, so that a high byte gives valid indexes into kHex: 0xE9 splits into 14 and 9.
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\r') {
      shown += "\\r";
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte >= 0x7F) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += static_cast<char>(byte);
    }
  }
  if (bytes.size() > limit) shown += "...";
  return shown;
}

}  // namespace taviko
