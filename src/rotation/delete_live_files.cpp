/*
 * Clears the live files of the slots in use by moving each match aside through FileSystem::Keep,
 * so that the old bytes can still come back. For each slot one step stores the target name in the
 * slot, and the next step reads it from there and deletes by it. All slots share one list of kept
 * files, which grows in slot order, so a slot that is given up can cut off just its own tail.
 */
#include "rotation/delete_live_files.h"

#include <string_view>
#include <utility>

#include "base/run_error.h"
#include "base/text.h"
#include "base/upper_case.h"
#include "platform/file_names.h"
#include "rotation/failure_notes.h"
#include "rotation/settle_kept_files.h"
#include "rotation/slot_file_names.h"

namespace taviko {
namespace {

constexpr std::string_view kUnusedExtension = "N/A";

// Deletes every ordinary file that a name selects, in the order of the
// search; the first one that cannot be deleted ends the deletion.
void DeleteByName(int k, const std::string& name, const std::string& label, FileSystem& file_system,
                  Diagnostics& diagnostics, std::vector<KeptLiveFile>& kept, bool& given_up) {
  NormalisedName normalised;
  try {
    normalised = NormaliseFileName(name, file_system);
  } catch (const RunError& error) {
    // The deletion step has no callback that could speak, so the line is said here before the
    // error goes on to it.
    diagnostics.Say(JoinParts({label, " not deleted: ", PlainReason(error)}));
    throw;
  }
  // Comes before the search, so that a file put back under its own name here can still be found as
  // a match.
  for (const KeptFile& left_over : file_system.LeftOverKept(normalised.path))
    SettleKeptFile(left_over, file_system);
  std::vector<std::string> matches = file_system.FindFiles(normalised.path);
  if (matches.empty()) Raise(ErrorKind::kFileNotFound, JoinParts({"delete ", name}));
  std::string directory = DirectoryOf(normalised.path);
  // Entries below this index belong to earlier slots: if slot 1 kept two files, slot 2 starts at 2
  // and undoes only from there.
  const std::size_t first_kept = kept.size();
  for (const std::string& match : matches) {
    std::string path = directory + match;
    KeepResult one = file_system.Keep(path);
    switch (one.kind) {
      case KeepResult::Kind::kKept:
        // With a wildcard each match goes by its own path; a plain name keeps the name as built,
        // such as WELCOME.HTML for the file WELCOME.HTM.
        kept.push_back({k, normalised.has_wildcard ? path : label, std::move(one.kept)});
        break;
      case KeepResult::Kind::kVanished:
        break;
      case KeepResult::Kind::kDenied:
        diagnostics.Say(
            JoinParts({label, " not deleted: ", path, " is read-only or access to it is denied"}));
        // Files kept before this match stay in the list, unlike in the case below.
        Raise(ErrorKind::kPathFileAccessError, JoinParts({"delete ", path}));
      case KeepResult::Kind::kNotMoved:
        // Nothing of the slot is deleted or copied: what its name selected
        // before this match goes back at once.
        for (std::size_t i = first_kept; i < kept.size(); ++i)
          SettleKeptFile(kept[i].kept, file_system);
        // These entries are settled already, so they must not reach the caller, who settles what
        // it is given.
        kept.resize(first_kept);
        given_up = true;
        diagnostics.Say(JoinParts({label, " not replaced: ", path, " cannot be moved aside (",
                                   one.why, "); it is left as it is"}));
        Raise(ErrorKind::kFileNotFound, JoinParts({"delete ", path}));
    }
  }
}

}  // namespace

bool IsSlotInUse(std::string_view extension) {
  return UpperCaseForm(extension) != kUnusedExtension;
}

std::vector<KeptLiveFile> DeleteLiveFiles(RunConfig& config, FileSystem& file_system,
                                          StepRunner& steps, Diagnostics& diagnostics) {
  std::vector<KeptLiveFile> kept;
  for (int k = 1; k <= kSlotCount; ++k) {
    RotationSlot& slot = config.slots[static_cast<std::size_t>(k - 1)];
    // Stays false when the step is abandoned, and the slot is then skipped.
    bool in_use = false;
    steps.RunStep([&] { in_use = IsSlotInUse(slot.extension); });
    if (!in_use) continue;
    // If this step is abandoned, nothing is assigned and the deletion step below still runs, with
    // the target name the slot had before.
    steps.RunStep([&] { slot.target_name = LiveFileName(config.base_path, slot.extension); },
                  [&](ErrorKind kind) {
                    diagnostics.Say(JoinParts(
                        {SlotName(k), ": the live file's name is not built: ", PlainReason(kind)}));
                  });
    steps.RunStep([&] {
      DeleteByName(k, slot.target_name, LiveFileLabel(slot, k), file_system, diagnostics, kept,
                   slot.given_up);
    });
  }
  return kept;
}

}  // namespace taviko
