#include "check/config_check.h"

#include <array>
#include <optional>

#include "base/cp437.h"
#include "base/run_error.h"
#include "base/text.h"
#include "base/upper_case.h"
#include "check/config_trace.h"
#include "check/variant_numbers.h"
#include "platform/file_names.h"
#include "rotation/comspec_launcher.h"
#include "rotation/delete_live_files.h"
#include "rotation/failure_notes.h"
#include "rotation/random_pick.h"
#include "run/config_reader.h"
#include "screen/number_text.h"

namespace taviko {
namespace {

// Variants looked at one by one, and listed one per line.
constexpr std::size_t kMaxChecked = 1000;
constexpr std::size_t kMaxListed = 12;

class Report {
 public:
  void Line(const std::string& line) {
    // Names are code page 437 bytes; the report is UTF-8 text.
    for (char c : line) {
      auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        text_ += c;
      } else {
        AppendGlyphUtf8(text_, byte);
      }
    }
    text_ += '\n';
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

std::string DirectoryOf(const std::string& path) {
  return path.substr(0, path.find_last_of("\\/") + 1);
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> components;
  std::string current;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) components.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) components.push_back(current);
  return components;
}

// "WELCOME.HTML is seen as WELCOME.HTM, SCREENSXY as SCREENSX.Y", when the
// name rules change a component of the name as written other than by
// raising its letters. The written components are matched from the end
// with those of the full path (none when the name climbs with "..").
std::optional<std::string> NameChange(const std::string& written, const std::string& full_path) {
  std::vector<std::string> before = Components(written);
  std::vector<std::string> after = Components(full_path);
  if (!before.empty() && before.front().size() == 2 && before.front()[1] == ':')
    before.erase(before.begin());
  for (const std::string& component : before)
    if (component == "." || component == "..") return std::nullopt;
  if (before.size() > after.size()) return std::nullopt;
  std::string changes;
  std::size_t offset = after.size() - before.size();
  for (std::size_t i = 0; i < before.size(); ++i) {
    std::string raised = RaiseLetters(before[i]);
    if (raised == after[offset + i]) continue;
    changes += (changes.empty() ? "" : ", ") + raised +
               (changes.empty() ? " is seen as " : " as ") + after[offset + i];
  }
  if (changes.empty()) return std::nullopt;
  return changes;
}

void ReportRecords(const ConfigTrace& trace, Report& report) {
  report.Line("Records:");
  for (const RecordTrace& record : trace.records) {
    std::string line =
        "  " + std::to_string(record.number) + " " + RecordKind(record.number) + ", line " +
        std::to_string(record.start.line) + ", column " + std::to_string(record.start.column) +
        ": " + std::to_string(record.bytes.size()) + " bytes \"" + ShownBytes(record.bytes) + "\"";
    if (record.complete) line += " -> " + RecordValue(trace.config, record.number);
    report.Line(line);
  }
  std::vector<int> swallowing = RecordsWithLoneLineFeeds(trace);
  if (!swallowing.empty()) {
    std::string names;
    for (int number : swallowing)
      names +=
          (names.empty() ? "" : ", ") + std::to_string(number) + " (" + RecordKind(number) + ")";
    report.Line("warning: line feeds without a carriage return were taken into record" +
                std::string(swallowing.size() > 1 ? "s " : " ") + names +
                ": a line ends only at a carriage return, so a file saved with Unix line ends "
                "runs several lines into one record; save it with CR LF line ends");
  }
}

void ReportUnreadable(const ConfigTrace& trace, Report& report) {
  std::string where = trace.failed_step == 0 ? "the open"
                      : trace.failed_step > kRecordCount
                          ? "the close"
                          : "record " + std::to_string(trace.failed_step) + " (" +
                                RecordKind(trace.failed_step) + ")";
  if (trace.failed_step >= 1 && trace.failed_step <= kRecordCount && !trace.records.empty()) {
    const RecordTrace& record = trace.records.back();
    where += " at line " + std::to_string(record.start.line) + ", column " +
             std::to_string(record.start.column);
  }
  report.Line("error: " + where + " fails: " + ReadFailureReason(trace.failed_step, trace.failure));
  report.Line("A run shows the configuration report and changes nothing:");
  report.Line("  Error accessing Specified file '" + trace.config.config_name + "' Please check");
  report.Line("   to see that it exists and contains the first Nine lines!");
}

// The live file: what a run's deletion finds and whether it can delete it.
// True when the run would leave it unchanged.
bool ReportLiveFile(const std::string& target, CheckServices& services, Report& report) {
  FileSystem& files = services.file_system;
  NormalisedName normalised;
  try {
    normalised = NormaliseFileName(target, files);
  } catch (const RunError& error) {
    report.Line("  live file " + target +
                ": the name rules refuse it: " + PlainReason(error.kind()));
    report.Line(
        "  problem: a run cannot delete it, and the copy gets a name that no DOS name "
        "reaches");
    return true;
  }
  report.Line("  live file " + target + ": DOS name " + normalised.path);
  if (std::optional<std::string> change = NameChange(target, normalised.path))
    report.Line("  note: the name rules change the name: " + *change);
  std::vector<std::string> matches = files.FindFiles(normalised.path);
  bool problem = false;
  for (const std::string& match : matches) {
    std::string path = DirectoryOf(normalised.path) + match;
    std::optional<std::string> host = files.HostPath(path);
    HostFileFacts facts = services.facts(host.value_or(""));
    std::string named = "  " + path + " (host path " + host.value_or("unknown") + ")";
    if (facts.read_only) {
      report.Line(named + ": read-only: a run cannot delete it, and the copy is refused");
      problem = true;
    } else if (host && !facts.parent_writable) {
      report.Line(named + ": its directory may not be written: a run cannot delete it");
      problem = true;
    } else {
      report.Line(named + ": a run deletes it");
    }
  }
  if (!matches.empty() || normalised.has_wildcard) {
    if (matches.empty()) report.Line("  nothing matches: nothing to delete");
    return problem;
  }
  std::optional<std::string> host = files.HostPath(normalised.path);
  if (!host) {
    report.Line("  it does not exist yet: the copy makes it");
    return false;
  }
  HostFileFacts facts = services.facts(*host);
  report.Line("  host path " + *host + ": " +
              (facts.directory ? "a directory: a run cannot delete it, and the copy puts the "
                                 "variant inside it"
                               : "a hidden or system file: a run does not delete it, and the "
                                 "copy is refused"));
  return true;
}

struct VariantSummary {
  std::size_t checked = 0;
  std::size_t existing = 0;
  std::vector<std::string> missing;  // "5 (WELCOME5.ANS)"
  std::optional<std::string> long_line;
  std::optional<std::string> change;
};

// The variants that the pick can choose and whether they are there. True
// when a pick can leave the live file missing.
bool ReportVariants(const RunConfig& config, const RotationSlot& slot, const std::string& target,
                    const std::vector<float>& draws, CheckServices& services, Report& report) {
  std::string choices;
  if (draws.size() <= kMaxListed) {
    for (float n : draws) choices += (choices.empty() ? "" : ", ") + VariantNumberText(n);
  } else {
    choices = std::to_string(draws.size()) + " numbers from " + VariantNumberText(draws.front()) +
              " to " + VariantNumberText(draws.back());
  }
  report.Line("  the pick can choose " + choices +
              (slot.available_count == 0.0f ? " (a count of 0: the table shows 0)" : ""));
  VariantSummary summary;
  for (float n : draws) {
    if (summary.checked == kMaxChecked) break;
    ++summary.checked;
    std::string text = VariantNumberText(n);
    std::string source;
    try {
      source = JoinText({config.base_path, text, ".", slot.extension});
    } catch (const RunError&) {
      summary.missing.push_back(text + " (its name would be longer than 32767 bytes)");
      continue;
    }
    std::size_t line_length = 5 + source.size() + 1 + target.size();
    if (line_length > kMaxCommandLength && !summary.long_line)
      summary.long_line = "the copy command line for " + text + " is " +
                          std::to_string(line_length) + " bytes, more than " +
                          std::to_string(kMaxCommandLength) + ": a run does not copy it";
    std::string state;
    try {
      NormalisedName normalised = NormaliseFileName(source, services.file_system);
      if (!summary.change) summary.change = NameChange(source, normalised.path);
      std::vector<std::string> found = services.file_system.FindFiles(normalised.path);
      if (found.empty()) {
        state = "missing";
      } else {
        std::optional<std::string> host =
            services.file_system.HostPath(DirectoryOf(normalised.path) + found.front());
        state = "exists (host path " + host.value_or("unknown") + ")";
      }
    } catch (const RunError& error) {
      state = "missing: the name rules refuse it: " + PlainReason(error.kind());
    }
    if (state.starts_with("exists")) {
      ++summary.existing;
    } else {
      summary.missing.push_back(text + " (" + source + ")");
    }
    if (draws.size() <= kMaxListed) report.Line("    " + source + ": " + state);
  }
  if (draws.size() > kMaxListed) {
    std::string missing;
    for (std::size_t i = 0; i < summary.missing.size() && i < kMaxListed; ++i)
      missing += (i == 0 ? "" : ", ") + summary.missing[i];
    report.Line("  " + std::to_string(summary.existing) + " of the " +
                std::to_string(summary.checked) + " looked at exist" +
                (missing.empty() ? "" : "; missing: " + missing) +
                (summary.checked < draws.size()
                     ? " (only the first " + std::to_string(kMaxChecked) + " looked at)"
                     : ""));
  }
  if (summary.change) report.Line("  note: the name rules change the name: " + *summary.change);
  bool problem = false;
  if (!summary.missing.empty()) {
    report.Line("  problem: a run that picks " + summary.missing.front() + " leaves " + target +
                " missing: that variant does not exist");
    problem = true;
  }
  if (summary.long_line) {
    report.Line("  problem: " + *summary.long_line);
    problem = true;
  }
  return problem;
}

// True when the slot's live file may be left missing or unchanged.
bool ReportSlot(int k, const RunConfig& config, const std::vector<float>& draws,
                CheckServices& services, Report& report) {
  const RotationSlot& slot = config.slots[static_cast<std::size_t>(k - 1)];
  report.Line("Slot " + std::to_string(k) + ": extension \"" + ShownBytes(slot.extension) +
              "\", count " + TrimLeadingBlanks(StringForm(slot.available_count)));
  if (!IsSlotInUse(slot.extension)) {
    report.Line("  not in use (N/A): nothing is deleted or copied");
    return false;
  }
  std::string target;
  try {
    target = JoinText({config.base_path, ".", slot.extension});
  } catch (const RunError&) {
    report.Line("  problem: the live file's name would be longer than 32767 bytes");
    return true;
  }
  bool unchanged = ReportLiveFile(target, services, report);
  bool missing = ReportVariants(config, slot, target, draws, services, report);
  return unchanged || missing;
}

// The interpreter a run would start. True when it cannot be started.
bool ReportInterpreter(CheckServices& services, Report& report) {
  InterpreterChoice choice = ChooseInterpreter(
      services.environment, services.interpreter_host,
      [&](const std::string& name) { return LookUpDosName(name, services.file_system); });
  std::string from;
  switch (choice.source) {
    case InterpreterSource::kComspec:
      from = "COMSPEC " + choice.written;
      break;
    case InterpreterSource::kCommandCom:
      from = "no COMSPEC: \\COMMAND.COM on the current drive";
      break;
    case InterpreterSource::kHostDefault:
      from = "no COMSPEC and no \\COMMAND.COM: the host's own, " +
             (choice.written.empty() ? std::string("none known") : choice.written);
      break;
  }
  report.Line("Interpreter: " + from);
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
  if (ChildEnvironment(services.environment, services.interpreter_host).size() >
      services.environment.size())
    report.Line("  it gets COPYCMD=/Y, so that COPY replaces without asking");
  return false;
}

}  // namespace

CheckOutcome CheckConfiguration(std::string_view command_tail, CheckServices& services) {
  Report report;
  std::string name = ChooseConfigName(command_tail);
  report.Line("Configuration: " + name);
  ConfigTrace trace = TraceRunConfig(name, services.file_system, services.devices);
  ReportRecords(trace, report);
  if (!trace.read) {
    ReportUnreadable(trace, report);
    return {report.Take(), kCheckReportShown};
  }
  std::array<float, kSlotCount> counts{};
  for (std::size_t i = 0; i < kSlotCount; ++i) counts[i] = trace.config.slots[i].available_count;
  PossibleDraws draws = DrawsForCounts(counts);
  std::string left_over;
  bool any_in_use = false;
  for (int k = 1; k <= kSlotCount; ++k) {
    any_in_use =
        any_in_use || IsSlotInUse(trace.config.slots[static_cast<std::size_t>(k - 1)].extension);
    if (ReportSlot(k, trace.config, draws.numbers[static_cast<std::size_t>(k - 1)], services,
                   report))
      left_over += (left_over.empty() ? "" : ", ") + std::to_string(k);
  }
  bool no_interpreter = ReportInterpreter(services, report) && any_in_use;
  if (no_interpreter) left_over = "s in use: no interpreter";
  if (left_over.empty()) {
    report.Line(any_in_use ? "Result: a run replaces every live file in use"
                           : "Result: no slot is in use; a run changes no file");
    return {report.Take(), kCheckAllReplaced};
  }
  report.Line("Result: a run may leave a live file missing or unchanged (slot " + left_over + ")");
  return {report.Take(), kCheckFileLeftOver};
}

}  // namespace taviko
