/*
 * Predicts what a run would do with a configuration and writes the findings as a report with an
 * exit status. CheckConfiguration traces the reading first; if that fails, the report ends with
 * the reason and any hint. Otherwise it works out the possible draws and the files the deletion
 * would remove, and both feed the check of each slot. The interpreter and the base path are judged
 * last, because a fault there stops every copy and so replaces the list of doubtful slots in the
 * result. The helpers write to one ReportText, so the order of calls is the order of the lines.
 */
#include "check/config_check.h"

#include <array>
#include <optional>
#include <set>
#include <string>

#include "base/config_report.h"
#include "check/config_trace.h"
#include "check/host_names.h"
#include "check/record_hints.h"
#include "check/report_text.h"
#include "check/run_deletions.h"
#include "check/slot_check.h"
#include "check/variant_numbers.h"
#include "platform/file_names.h"
#include "platform/host_habits.h"
#include "rotation/command_interpreter.h"
#include "rotation/delete_live_files.h"
#include "run/config_failure.h"
#include "run/config_reader.h"

namespace taviko {
namespace {

void ReportRecords(const ConfigTrace& trace, FileSystem& file_system, ReportText& report) {
  report.Line("Records:");
  for (const RecordTrace& record : trace.records) {
    std::string line =
        "  " + std::to_string(record.number) + " " + RecordKind(record.number) + ", line " +
        std::to_string(record.start.line) + ", column " + std::to_string(record.start.column) +
        ": " + std::to_string(record.bytes.size()) + " bytes \"" + ShownBytes(record.bytes) + "\"";
    // A value is shown only for a record that was read to its end; one cut short shows just its
    // bytes.
    if (record.complete) line += " -> " + RecordValue(trace.config, record.number);
    report.Line(line);
  }
  for (const std::string& hint : RecordHints(trace)) report.Line("hint: " + hint);
  std::vector<int> swallowing = RecordsWithLoneLineFeeds(trace);
  if (!swallowing.empty())
    report.Line("warning: " +
                LoneLineFeedWarning(swallowing, ThisHostHabits(),
                                    ConfigHostFile(trace.config.config_name, file_system)));
}

// failed_step tells where the reading stopped: 0 is the open, 1 to kRecordCount is a record, and
// anything larger is the close.
void ReportUnreadable(const ConfigTrace& trace, FileSystem& file_system, ReportText& report) {
  std::string where = trace.failed_step == 0 ? "the open"
                      : trace.failed_step > kRecordCount
                          ? "the close"
                          : "record " + std::to_string(trace.failed_step) + " (" +
                                RecordKind(trace.failed_step) + ")";
  // The position is that of the last traced record, so back() needs a list that is not empty; the
  // open and the close have no position to show.
  if (trace.failed_step >= 1 && trace.failed_step <= kRecordCount && !trace.records.empty()) {
    const RecordTrace& record = trace.records.back();
    where += " at line " + std::to_string(record.start.line) + ", column " +
             std::to_string(record.start.column);
  }
  // A reason recorded by the trace is a phrase that completes "the file ..."; without one, the
  // text is derived from the step, the error kind and the kind of source.
  std::string reason = !trace.failure_reason.empty()
                           ? "the file " + trace.failure_reason
                           : ReadFailureReason(trace.failed_step, trace.failure,
                                               ClassifyConfigName(trace.config.config_name));
  report.Line("error: " + where + " fails: " + reason);
  if (trace.failure == ErrorKind::kPermissionDenied && !trace.failure_reason.empty())
    report.Line(
        "A run as root reads only a configuration file that root owns and that neither "
        "its group nor others may write.");
  // The hints concern a name on disk, so a device gets none, and neither does a failure after the
  // open.
  if (trace.failed_step == 0 &&
      (trace.failure == ErrorKind::kFileNotFound || trace.failure == ErrorKind::kPathNotFound) &&
      ClassifyConfigName(trace.config.config_name) == ConfigSource::kFile) {
    std::string hint = trace.failure == ErrorKind::kFileNotFound
                           ? ConfigNotFoundHint(trace.config.config_name, file_system)
                           : ConfigDirectoryHint(trace.config.config_name, file_system);
    if (!hint.empty()) report.Line("  hint: " + hint);
  }
  report.Line("A run shows the configuration report and changes nothing:");
  report.Line("  " + std::string(kConfigReportBeforeName) + trace.config.config_name +
              std::string(kConfigReportAfterName));
  report.Line("  " + std::string(kConfigReportSecondLine));
}

// What the interpreter makes of the base path in a copy line. True when
// no copy can work.
bool ReportBasePath(const std::string& base_path, ReportText& report) {
  bool fails = false;
  if (base_path.find(' ') != std::string::npos) {
    report.Line("problem: the base path \"" + ShownBytes(base_path) +
                "\" holds a blank: the interpreter splits the copy line there (\"Too many "
                "parameters\"), so a run copies nothing; name a directory without blanks, or "
                "its alias");
    fails = true;
  }
  std::size_t slash = base_path.find('/');
  if (ThisHostHabits().slash_is_switch && slash != std::string::npos) {
    std::string fixed = base_path;
    for (char& c : fixed)
      if (c == '/') c = '\\';
    // With "C:/S/WELCOME" the first slash is at 2 and the next at 4, so word is "/S" and fixed is
    // "C:\S\WELCOME". When no separator follows, substr cuts the oversized length down and word
    // runs to the end of the path.
    std::string word = base_path.substr(slash, base_path.find_first_of("/\\ ", slash + 1) - slash);
    report.Line("problem: the base path \"" + ShownBytes(base_path) +
                "\" holds forward slashes: the interpreter reads " + word +
                " as a switch of COPY, so a run copies nothing; write " + fixed);
    fails = true;
  }
  return fails;
}

// Both the interpreter's own report and the choice of name rules for the slots take their answer
// from here, so they cannot disagree about which interpreter a run would start.
InterpreterChoice InterpreterOfARun(CheckServices& services) {
  return ChooseInterpreter(
      services.environment, services.interpreter_host,
      [&](const std::string& name) { return LookUpDosName(name, services.file_system); });
}

// The interpreter a run would start. True when it cannot be started.
bool ReportInterpreter(CheckServices& services, ReportText& report) {
  InterpreterChoice choice = InterpreterOfARun(services);
  std::string from;
  switch (choice.source) {
    case InterpreterSource::kComspec:
      from = "COMSPEC " + choice.written;
      break;
    case InterpreterSource::kCommandCom:
      from = "no COMSPEC: \\COMMAND.COM on the current drive";
      break;
    case InterpreterSource::kHostDefault:
      from = std::string(choice.passed_over.empty() ? "no COMSPEC and no \\COMMAND.COM"
                                                    : "no COMSPEC, \\COMMAND.COM not taken") +
             ": the host's own, " +
             (choice.written.empty() ? std::string("none known") : choice.written);
      break;
  }
  report.Line("Interpreter: " + from);
  if (!choice.passed_over.empty()) report.Line("  note: " + choice.passed_over);
  // The tests go from no path, to no file, to no program. Each returns early, so host_path is
  // dereferenced only once it is known to be set.
  if (!choice.host_path) {
    report.Line("  problem: it does not exist: a run copies nothing");
    return true;
  }
  HostFileFacts facts = services.facts(*choice.host_path);
  if (!facts.exists) {
    report.Line("  problem: host path " + *choice.host_path +
                " does not exist: a run copies nothing");
    return true;
  }
  if (!facts.executable) {
    report.Line("  problem: host path " + *choice.host_path +
                " is no program that can be started: a run copies nothing");
    return true;
  }
  report.Line("  host path " + *choice.host_path + ": exists and can be started");
  // A list longer than the environment passed in shows that a variable was added for the child;
  // without growth the note is left out.
  if (ChildEnvironment(services.environment, services.interpreter_host).size() >
      services.environment.size())
    report.Line("  it gets COPYCMD=/Y, so that COPY replaces without asking");
  if (InterpreterReadsHostNames(services.interpreter_host, choice.host_path))
    report.Line(
        "  it reads each name of a copy line as written, not by the 8.3 rules: a name reaches "
        "a file by its long or its short name, in any letter case");
  return false;
}

}  // namespace

CheckOutcome CheckConfiguration(std::string_view command_tail, CheckServices& services) {
  ReportText report;
  std::string name = ChooseConfigName(command_tail);
  report.Line("Configuration: " + name);
  ConfigTrace trace =
      TraceRunConfig(name, services.file_system, services.devices, services.runs_as_root);
  ReportRecords(trace, services.file_system, report);
  // A configuration that was not read to the end gives no dependable counts or names, so the slots
  // and the interpreter are not judged.
  if (!trace.read) {
    ReportUnreadable(trace, services.file_system, report);
    return {report.Take(), kCheckReportShown};
  }
  std::array<float, kSlotCount> counts{};
  for (std::size_t i = 0; i < kSlotCount; ++i) counts[i] = trace.config.slots[i].available_count;
  PossibleDraws draws = DrawsForCounts(counts);
  // The set covers the whole configuration and is ready before the first slot is judged, since a
  // variant that the deletion removes is missing by the time of the copy.
  std::set<std::string> deleted = FilesARunDeletes(trace.config, services);
  bool host_names =
      InterpreterReadsHostNames(services.interpreter_host, InterpreterOfARun(services).host_path);
  std::string left_over;
  bool any_in_use = false;
  for (int k = 1; k <= kSlotCount; ++k) {
    any_in_use =
        any_in_use || IsSlotInUse(trace.config.slots[static_cast<std::size_t>(k - 1)].extension);
    // True marks the slot as doubtful, and its number joins the list: slots 1 and 3 give "1, 3".
    if (ReportSlot(k, trace.config, draws.numbers[static_cast<std::size_t>(k - 1)], deleted,
                   host_names, services, report))
      left_over += (left_over.empty() ? "" : ", ") + std::to_string(k);
  }
  // The call stands left of && so that the interpreter is reported even when no slot is in use;
  // swapped, its lines would vanish from such a report.
  bool no_copy = ReportInterpreter(services, report) && any_in_use;
  if (no_copy) left_over = "every slot in use: no interpreter";
  // Here any_in_use comes first, so an unused base path is not reported. This step follows the
  // interpreter's, so when both fail the report shows both problems but the result names the base
  // path.
  if (any_in_use && ReportBasePath(trace.config.base_path, report)) {
    no_copy = true;
    left_over = "every slot in use: the base path";
  }
  if (left_over.empty()) {
    report.Line(any_in_use ? "Result: a run replaces every live file in use"
                           : "Result: no slot is in use; a run changes no file");
    return {report.Take(), kCheckAllReplaced};
  }
  // A cause that stops every copy is a complete phrase, while a list of numbers needs "slot "
  // before it, as in "slot 1, 3".
  report.Line("Result: a run may leave a live file missing or unchanged (" +
              (no_copy ? left_over : "slot " + left_over) + ")");
  return {report.Take(), kCheckFileLeftOver};
}

}  // namespace taviko
