/*
 * Adds to the report what a configuration's directories mean for a run: an error for one that the
 * directory rule refuses, and lines about names that hold a path separator. Only the refusal is
 * handed back to the caller; the separator lines change no result.
 */
#include "check/directory_notes.h"

#include <optional>
#include <string>

#include "platform/directory_trust.h"
#include "rotation/delete_live_files.h"
#include "rotation/run_directories.h"
#include "rotation/slot_file_names.h"
#include "run/field_reader.h"

namespace taviko {
namespace {

bool HoldsSeparator(const std::string& text) {
  return text.find_first_of("\\/") != std::string::npos;
}

}  // namespace

bool ReportRefusedDirectory(const RunConfig& config, CheckServices& services, ReportText& report) {
  DirectoryTrust* trust = services.directory_trust;
  if (!trust || !trust->Applies()) return false;
  std::optional<DirectoryRefusal> refusal;
  // Only a name classed as a file has a directory to weigh here; for other names the check starts
  // with the run's directories.
  if (ClassifyConfigName(config.config_name) == ConfigSource::kFile)
    refusal = WeighNameDirectory(config.config_name, services.file_system, *trust);
  // Skipped once a refusal is found, so at most one is reported.
  if (!refusal) refusal = WeighRunDirectories(config, services.file_system, *trust);
  if (!refusal) return false;
  report.Line("error: " + DirectoryRefusalLine(*refusal));
  return true;
}

void ReportSeparators(const RunConfig& config, ReportText& report) {
  for (int k = 1; k <= kSlotCount; ++k) {
    const RotationSlot& slot = config.slots[static_cast<std::size_t>(k - 1)];
    // The mark of an unused slot, N/A, itself holds a slash, so the in-use test must come first.
    if (!IsSlotInUse(slot.extension) || !HoldsSeparator(slot.extension)) continue;
    std::string live = LiveFileName(config.base_path, slot.extension);
    // The number 1 stands as a sample: base path X with extension E\VICTIM gives X1.E\VICTIM
    // beside the live X.E\VICTIM.
    std::string variant = VariantFileName(config.base_path, "1", slot.extension);
    report.Line("warning: the extension \"" + slot.extension + "\" of slot " + std::to_string(k) +
                " holds a path separator: the live file is " + live + ", in the subdirectory " +
                DirectoryOf(live) + ", and each variant is in a subdirectory of its own (" +
                variant +
                "), as DOS has it; an extension of up to three letters keeps them "
                "beside the base path");
  }
  if (HoldsSeparator(config.base_path))
    report.Line("note: the base path \"" + config.base_path +
                "\" holds a path separator: the live files and variants are in the directory " +
                DirectoryOf(config.base_path) + ", which a run passes by its DOS name");
}

}  // namespace taviko
