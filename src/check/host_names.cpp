/*
 * Finds where cmd.exe, which takes names as the host does, would reach a different file from the
 * one the DOS name rules give. Each name is looked up twice, once normalised and once as written,
 * and the two entries are compared by identity. Where they agree, the callers get nullopt and
 * nothing is added; where they differ, the result says what the copy would read or write.
 */
#include "check/host_names.h"

#include <optional>
#include <string>

#include "base/dos_names.h"
#include "base/run_error.h"
#include "base/upper_case.h"
#include "platform/file_names.h"
#include "rotation/slot_file_names.h"

namespace taviko {
namespace {

std::string LastComponent(const std::string& path) { return SplitDosPath(path).second; }

// What a name reaches by the DOS name rules: kind kNone when the rules
// refuse it or it reaches nothing.
FileEntry LookByDosName(const std::string& written, FileSystem& files, std::string& dos_path) {
  try {
    NormalisedName normalised = NormaliseFileName(written, files);
    if (normalised.has_wildcard) return {};
    // Set before the lookup, so a path that is filled in with an entry of kind kNone means that
    // the rules took the name but no file has it. An empty path means a refused name or a
    // wildcard.
    dos_path = normalised.path;
    return files.Look(dos_path);
  } catch (const RunError&) {
    return {};
  }
}

// An entry without an identity matches nothing, so two failed lookups do not count as the same
// file.
bool SameFile(const FileEntry& a, const FileEntry& b) {
  return a.kind != FileEntry::Kind::kNone && !a.identity.empty() && a.identity == b.identity;
}

// "the host file welcome1.html (host path C:\ART\welcome1.html), reached by
// its long name as written" or "... by its short name".
std::string Reached(const std::string& written, const FileEntry& entry, FileSystem& files) {
  std::string name = LastComponent(written);
  // The entry was found by this name, so if it is not the long name in any letter case, it is
  // reported as the short one.
  bool by_long_name = RaiseLetters(name) == RaiseLetters(entry.host_name);
  std::string host_path = files.HostPath(written).value_or("");
  host_path = host_path.empty() ? "unknown" : DirectoryOf(host_path) + entry.host_name;
  return "the host file " + entry.host_name + " (host path " + host_path + "), reached by its " +
         (by_long_name ? "long" : "short") + " name " + name;
}

}  // namespace

bool InterpreterReadsHostNames(const InterpreterHost& host,
                               const std::optional<std::string>& interpreter_path) {
  if (!host.native_drive_paths || !interpreter_path) return false;
  return RaiseLetters(LastComponent(*interpreter_path)) == "CMD.EXE";
}

std::optional<std::string> HostNameVariantState(const std::string& source, FileSystem& files) {
  if (HasWildcard(source)) return std::nullopt;
  std::string dos_path;
  FileEntry by_dos_name = LookByDosName(source, files, dos_path);
  FileEntry as_written = files.Look(source);
  bool reached = as_written.kind == FileEntry::Kind::kFile && !as_written.hidden;
  // This comes before the other answers, so a file that both views reach gets no message.
  if (SameFile(by_dos_name, as_written)) return std::nullopt;
  if (reached) return "exists: cmd.exe copies " + Reached(source, as_written, files);
  // Neither view has a file to copy, so there is no difference to explain.
  if (by_dos_name.kind != FileEntry::Kind::kFile) return std::nullopt;
  return "missing: cmd.exe takes the name as written, and no host file has the long or short "
         "name " +
         LastComponent(source) + " (the DOS name " + dos_path + " reaches " +
         by_dos_name.host_name + ", which cmd.exe does not copy): write the name the host file has";
}

std::optional<bool> ReportHostNameTarget(const std::string& target, FileSystem& files,
                                         ReportText& report) {
  if (HasWildcard(target)) return std::nullopt;
  std::string dos_path;
  FileEntry by_dos_name = LookByDosName(target, files, dos_path);
  FileEntry as_written = files.Look(target);
  if (SameFile(by_dos_name, as_written)) return std::nullopt;
  // Whether the run's deletion, which goes by the DOS name, would remove a file; hidden and
  // read-only files stay.
  bool deleted =
      by_dos_name.kind == FileEntry::Kind::kFile && !by_dos_name.hidden && !by_dos_name.read_only;
  std::string name = LastComponent(target);
  switch (as_written.kind) {
    case FileEntry::Kind::kNone:
      // Both views agree that no file exists. If the rules refused the name, dos_path is empty and
      // the new file is still reported.
      if (!dos_path.empty() && by_dos_name.kind == FileEntry::Kind::kNone) return std::nullopt;
      report.Line(
          "  cmd.exe's COPY takes the name as written: no host file has the long or "
          "short name " +
          name + ", so it makes a new file " + name);
      break;
    case FileEntry::Kind::kFile:
      if (as_written.read_only || as_written.hidden) {
        report.Line("  problem: cmd.exe's COPY reaches " + Reached(target, as_written, files) +
                    ": " + (as_written.read_only ? "read-only" : "hidden or system") +
                    ", so the copy is refused");
        return true;
      }
      report.Line("  cmd.exe's COPY overwrites " + Reached(target, as_written, files));
      break;
    default:
      report.Line("  problem: cmd.exe's COPY reaches the host path " +
                  files.HostPath(target).value_or("unknown") + " by the name " + name +
                  ": no file, so the copy does not replace it");
      return true;
  }
  // The copy goes through here. It is a problem only if the deletion took another file: for
  // WELCOME.HTML a run deletes WELCOME.HTM, and cmd.exe then makes WELCOME.HTML, leaving
  // WELCOME.HTM missing.
  if (!deleted) return false;
  report.Line("  problem: a run deletes " + dos_path + " (" + by_dos_name.host_name +
              ") and cmd.exe's copy does not make it again: write the live file's name as the "
              "host file has it");
  return true;
}

}  // namespace taviko
