#include "check/slot_check.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "base/dos_names.h"
#include "base/number_text.h"
#include "base/run_error.h"
#include "base/text.h"
#include "base/upper_case.h"
#include "check/config_trace.h"
#include "check/host_names.h"
#include "check/name_change.h"
#include "platform/file_names.h"
#include "rotation/command_interpreter.h"
#include "rotation/delete_live_files.h"
#include "rotation/failure_notes.h"
#include "rotation/random_pick.h"
#include "rotation/slot_file_names.h"
#include "run/config_failure.h"

namespace taviko {
namespace {

// Variants looked at one by one, and listed one per line.
constexpr std::size_t kMaxChecked = 1000;
constexpr std::size_t kMaxListed = 12;

// The kept files of the live file's name and the copies' temporary files
// in its directory that programs left, each with its owner and what the
// next run (or copy) does with it.
void ReportLeftBehind(const std::string& path, bool temporaries, FileSystem& files,
                      ReportText& report) {
  std::string pattern = SplitDosPath(path).second;
  for (const LeftBehindFile& left : files.LeftBehindIn(path)) {
    if (left.temporary) {
      if (!temporaries) continue;
      report.Line("  temporary file " + left.hidden_name + " of a copy, made by " + left.owner +
                  ": the next copy in this directory " +
                  (left.owner_gone ? "removes it" : "leaves it (its owner may still write it)"));
      continue;
    }
    if (!MatchesDosPattern(pattern, SplitDosPath(left.kept_from).second)) continue;
    std::string next = "leaves it (its owner may still need it)";
    if (left.owner_gone)
      next = files.Look(left.kept_from).kind == FileEntry::Kind::kFile
                 ? "removes it if its name holds another file"
                 : "puts it back (its name is empty)";
    report.Line("  kept file " + left.hidden_name + " (of " + left.kept_from + "), made by " +
                left.owner + ": the next run " + next);
  }
}

// Whether the directory of a full DOS path exists (a drive's root does).
bool DirectoryExists(const std::string& dos_path, FileSystem& files) {
  std::string directory = DirectoryOf(dos_path);
  if (directory.size() <= 3) return true;
  directory.pop_back();
  return files.Look(directory).kind == FileEntry::Kind::kDirectory;
}

// A live file that no DOS name reaches: made by the copy, unless its
// directory is missing or a host file of its name as written sits there
// under an alias. True when the run would leave it unchanged.
bool ReportAbsentLiveFile(const std::string& target, const std::string& dos_path, bool host_names,
                          FileSystem& files, ReportText& report) {
  std::string directory = DirectoryOf(dos_path);
  if (!host_names && !DirectoryExists(dos_path, files)) {
    std::string line = "  problem: its directory " + directory + " does not exist";
    if (std::optional<LongNamedDirectory> named = FindLongNamedDirectory(target, directory, files))
      line += ": " + LongDirectoryHint(*named);
    report.Line(line + "; the copy cannot make it");
    return true;
  }
  std::string written = target.substr(target.find_last_of("\\/:") + 1);
  if (std::optional<LongNamedFile> file = FindLongNamedFile(directory, written, files);
      file && !host_names) {
    report.Line("  problem: no file has its DOS name, " + dos_path.substr(directory.size()) + ": " +
                LongNameHint(*file, true) + "; a run leaves " + file->host_name +
                " as it is, and the copy makes a new file beside it");
    return true;
  }
  report.Line(host_names && files.Look(target).kind != FileEntry::Kind::kNone
                  ? "  no file has its DOS name: a run's deletion finds nothing"
                  : "  it does not exist yet: the copy makes it");
  return false;
}

// The live file: what a run's deletion finds and whether it can delete it.
// True when the run would leave it unchanged. A name the rules refuse is no
// problem by itself when the interpreter reads host names.
bool ReportDosLiveFile(const std::string& target, bool host_names, bool temporaries,
                       CheckServices& services, ReportText& report) {
  FileSystem& files = services.file_system;
  NormalisedName normalised;
  try {
    normalised = NormaliseFileName(target, files);
  } catch (const RunError& error) {
    report.Line(JoinParts(
        {"  live file ", target, ": the name rules refuse it: ", PlainReason(error.kind())}));
    if (host_names) {
      report.Line("  a run's deletion cannot reach it");
      return false;
    }
    report.Line(
        "  problem: a run cannot delete it, and the copy gets a name that no DOS name "
        "reaches");
    return true;
  }
  report.Line("  live file " + target + ": DOS name " + normalised.path);
  if (std::optional<std::string> change = NameChange(target, normalised.path))
    report.Line("  note: the name rules change the name: " + *change);
  ReportLeftBehind(normalised.path, temporaries, files, report);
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
  if (!host) return ReportAbsentLiveFile(target, normalised.path, host_names, files, report);
  HostFileFacts facts = services.facts(*host);
  report.Line("  host path " + *host + ": " +
              (facts.directory ? "a directory: a run cannot delete it, and the copy puts the "
                                 "variant inside it"
                               : "a hidden or system file: a run does not delete it, and the "
                                 "copy is refused"));
  return true;
}

// `temporaries`: whether the copies' temporary files of its directory are
// listed too (by the first slot in use only: the slots share a directory).
bool ReportLiveFile(const std::string& target, bool host_names, bool temporaries,
                    CheckServices& services, ReportText& report) {
  bool problem = ReportDosLiveFile(target, host_names, temporaries, services, report);
  if (!host_names) return problem;
  return ReportHostNameTarget(target, services.file_system, report).value_or(false) || problem;
}

// For a variant name that the name rules refuse (a stem of nine or more
// characters): the hint of the host file it means, if its directory holds
// one.
std::optional<std::string> RefusedVariantHint(const std::string& source, FileSystem& files) {
  std::size_t cut = source.find_last_of("\\/:") + 1;
  try {
    // The refused name is replaced by X, which lets the directory be normalised without the part
    // that the rules object to.
    std::string directory = DirectoryOf(NormaliseFileName(source.substr(0, cut) + "X", files).path);
    if (std::optional<LongNamedFile> file = FindLongNamedFile(directory, source.substr(cut), files))
      return LongNameHint(*file, true);
  } catch (const RunError&) {
    // Its directory cannot be named either.
  }
  return std::nullopt;
}

// Filled in by successive LookAtVariant calls for one slot. The optional fields keep the first
// value they are given, so the report shows one example of each note however many variants share
// it. After each call, existing plus the size of missing equals checked.
struct VariantSummary {
  std::size_t checked = 0;
  std::size_t existing = 0;
  std::vector<std::string> missing;  // "5 (WELCOME5.ANS)"
  std::optional<std::string> long_line;
  std::optional<std::string> change;
  std::optional<std::string> hint;  // for the first variant missing
};

// Why a variant that no DOS name reaches is missing: the host file that its
// name as written means, or the host names that were looked for and where.
std::string MissingVariant(const std::string& source, const std::string& dos_path,
                           FileSystem& files, VariantSummary& summary) {
  std::string directory = DirectoryOf(dos_path);
  std::string written = source.substr(source.find_last_of("\\/:") + 1);
  if (std::optional<LongNamedFile> file = FindLongNamedFile(directory, written, files)) {
    std::string hint = LongNameHint(*file, true);
    if (!summary.hint) summary.hint = hint;
    return "missing: " + hint;
  }
  std::string dos_name = dos_path.substr(directory.size());
  std::optional<std::string> host_directory =
      files.HostPath(directory.size() > 3 ? directory.substr(0, directory.size() - 1) : directory);
  if (!host_directory) {
    std::optional<LongNamedDirectory> named = FindLongNamedDirectory(source, directory, files);
    if (!named) return "missing: its directory " + directory + " does not exist";
    std::string hint = LongDirectoryHint(*named);
    if (!summary.hint) summary.hint = hint;
    return "missing: its directory " + directory + " does not exist: " + hint;
  }
  return "missing: no host file named " + dos_name + " in any letter case in " + *host_directory;
}

// Whether the variant `source` exists as a COPY through the DOS view would
// find it: "exists (host path ...)" or why it is missing.
std::string DosVariantState(const std::string& source, const std::set<std::string>& deleted,
                            FileSystem& files, VariantSummary& summary) {
  try {
    NormalisedName normalised = NormaliseFileName(source, files);
    // Noted before the search for files, so a changed name is reported whether or not the variant
    // turns out to exist.
    if (!summary.change) summary.change = NameChange(source, normalised.path);
    std::vector<std::string> found = files.FindFiles(normalised.path);
    // Deletions come before the copies, so a match counts only if it is absent from `deleted`. The
    // set holds full paths, which is why the directory is put back in front of each match.
    auto left = std::find_if(found.begin(), found.end(), [&](const std::string& match) {
      return deleted.count(DirectoryOf(normalised.path) + match) == 0;
    });
    if (left != found.end()) {
      std::optional<std::string> host = files.HostPath(DirectoryOf(normalised.path) + *left);
      return "exists (host path " + host.value_or("unknown") + ")";
    }
    if (!found.empty())
      return "missing when the copy runs: it exists, but the deletion of a live name removes it "
             "first";
    return MissingVariant(source, normalised.path, files, summary);
  } catch (const RunError& error) {
    // A refused name can still belong to a long-named host file; the hint then joins the reason,
    // and the summary keeps it if it is the first.
    if (std::optional<std::string> hint = RefusedVariantHint(source, files)) {
      if (!summary.hint) summary.hint = *hint;
      return JoinParts(
          {"missing: the name rules refuse it: ", PlainReason(error.kind()), "; ", *hint});
    }
    return JoinParts({"missing: the name rules refuse it: ", PlainReason(error.kind())});
  }
}

// Whether the variant a drawn number names exists, as a COPY through the
// DOS view would find it: "exists (host path ...)" or why it is missing.
// Adds what it finds to `summary`; gives the variant's name and its state.
std::pair<std::string, std::string> LookAtVariant(const RunConfig& config, const RotationSlot& slot,
                                                  const std::string& target, float drawn,
                                                  const std::set<std::string>& deleted,
                                                  bool host_names, FileSystem& files,
                                                  VariantSummary& summary) {
  // Counted before anything can fail, so a variant whose name is too long is still among those
  // looked at.
  ++summary.checked;
  std::string text = VariantNumberText(drawn);
  std::string source;
  try {
    source = VariantFileName(config.base_path, text, slot.extension);
  } catch (const RunError&) {
    summary.missing.push_back(text + " (its name would be longer than 32767 bytes)");
    return {"(variant " + text + ")", "its name would be longer than 32767 bytes"};
  }
  // A source of 20 bytes and a target of 19 make a line of 5 + 20 + 1 + 19 = 45 bytes. A line of
  // exactly kMaxCommandLength passes; one byte more is reported.
  std::size_t line_length = 5 + source.size() + 1 + target.size();
  if (line_length > kMaxCommandLength && !summary.long_line)
    summary.long_line = "the copy command line for " + text + " is " + std::to_string(line_length) +
                        " bytes, more than " + std::to_string(kMaxCommandLength) +
                        ": a run does not copy it";
  std::string state = "missing";
  std::optional<std::string> host_state;
  // An answer from the host name reading settles the state; the DOS view is asked only when there
  // is none. In the first case the deletions are not consulted and no change or hint is recorded.
  if (host_names) host_state = HostNameVariantState(source, files);
  if (host_state) {
    state = *host_state;
  } else {
    state = DosVariantState(source, deleted, files, summary);
  }
  // The wording of the state decides the count: every text for a variant that is there must begin
  // with "exists", and no other text may.
  if (state.starts_with("exists")) {
    ++summary.existing;
  } else {
    summary.missing.push_back(text + " (" + source + ")");
  }
  return {source, state};
}

void ReportVariantTotals(const VariantSummary& summary, std::size_t drawable, ReportText& report) {
  std::string missing;
  // Names stop after kMaxListed, while the totals below still cover all variants looked at. With
  // 40 missing, 12 are named.
  for (std::size_t i = 0; i < summary.missing.size() && i < kMaxListed; ++i)
    missing += (i == 0 ? "" : ", ") + summary.missing[i];
  report.Line("  " + std::to_string(summary.existing) + " of the " +
              std::to_string(summary.checked) + " looked at exist" +
              (missing.empty() ? "" : "; missing: " + missing) +
              (summary.checked < drawable
                   ? " (only the first " + std::to_string(kMaxChecked) + " looked at)"
                   : ""));
}

// The variants that the pick can choose and whether they are there. True
// when a pick can leave the live file missing.
bool ReportVariants(const RunConfig& config, const RotationSlot& slot, const std::string& target,
                    const std::vector<float>& draws, const std::set<std::string>& deleted,
                    bool host_names, CheckServices& services, ReportText& report) {
  std::string choices;
  // An empty list takes this branch too, so front() and back() below always have an element. They
  // give the lowest and highest number only because the draws arrive in ascending order.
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
    // Bounds the file lookups when a large count gives thousands of draws; the totals then say
    // that only the first 1000 were looked at.
    if (summary.checked == kMaxChecked) break;
    auto [source, state] =
        LookAtVariant(config, slot, target, n, deleted, host_names, services.file_system, summary);
    // Short lists get a line per variant here and long ones the totals after the loop. Both tests
    // use the same limit, so a slot gets one form or the other.
    if (draws.size() <= kMaxListed) report.Line("    " + source + ": " + state);
  }
  if (draws.size() > kMaxListed) ReportVariantTotals(summary, draws.size(), report);
  if (summary.change) report.Line("  note: the name rules change the name: " + *summary.change);
  // Names just the first missing variant, which is the lowest missing number when the draws are
  // ascending.
  if (!summary.missing.empty())
    report.Line("  problem: a run that picks " + summary.missing.front() + " leaves " + target +
                " missing: that variant does not exist");
  if (summary.hint) report.Line("  hint: " + *summary.hint);
  if (summary.long_line) report.Line("  problem: " + *summary.long_line);
  return !summary.missing.empty() || summary.long_line.has_value();
}

}  // namespace

// True when the slot's live file may be left missing or unchanged.
bool ReportSlot(int k, const RunConfig& config, const std::vector<float>& draws,
                const std::set<std::string>& deleted, bool host_names, CheckServices& services,
                ReportText& report) {
  const RotationSlot& slot = config.slots[static_cast<std::size_t>(k - 1)];
  report.Line("Slot " + std::to_string(k) + ": extension \"" + ShownBytes(slot.extension) +
              "\", count " + TrimLeadingBlanks(StringForm(slot.available_count)));
  if (!IsSlotInUse(slot.extension)) {
    report.Line("  not in use (N/A): nothing is deleted or copied");
    return false;
  }
  std::string target;
  try {
    target = LiveFileName(config.base_path, slot.extension);
  } catch (const RunError&) {
    report.Line("  problem: the live file's name would be longer than 32767 bytes");
    return true;
  }
  bool first_in_use = true;
  for (int j = 1; j < k; ++j)
    first_in_use =
        first_in_use && !IsSlotInUse(config.slots[static_cast<std::size_t>(j - 1)].extension);
  bool unchanged = ReportLiveFile(target, host_names, first_in_use, services, report);
  bool missing = ReportVariants(config, slot, target, draws, deleted, host_names, services, report);
  return unchanged || missing;
}

}  // namespace taviko
