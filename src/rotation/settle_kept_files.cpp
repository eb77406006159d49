/*
 * Settles the kept files one by one: each is moved back, removed or left as it is, and the outcome
 * decides which diagnostic line is said, if one is. The attempt to put a file back is itself what
 * tells whether its name is occupied.
 */
#include "rotation/settle_kept_files.h"

#include <string>

#include "base/text.h"

namespace taviko {

Settled SettleKeptFile(const KeptFile& kept, FileSystem& file_system) {
  switch (file_system.PutBack(kept)) {
    case PutBackOutcome::kPutBack:
      return Settled::kPutBack;
    case PutBackOutcome::kGone:
      return Settled::kGone;
    case PutBackOutcome::kNameTaken:
      // Removal waits until the attempt has found a file under the name; done earlier, a failed
      // copy would leave neither the old file nor a new one.
      file_system.RemoveKept(kept);
      return Settled::kRemoved;
    case PutBackOutcome::kNameBlocked:  // a directory or a device is no replacement
    case PutBackOutcome::kFailed:
      break;
  }
  return Settled::kStillKept;
}

void SettleKeptFiles(const std::vector<KeptLiveFile>& kept, const RunConfig& config,
                     FileSystem& file_system, Diagnostics& diagnostics) {
  for (const KeptLiveFile& one : kept) {
    Settled settled = SettleKeptFile(one.kept, file_system);
    if (settled == Settled::kPutBack) {
      // Slot numbers count from 1, so slot 1 reads index 0. A number past the last slot gives an
      // empty line, told as "no copy command line".
      std::size_t index = static_cast<std::size_t>(one.slot_number - 1);
      const std::string& line =
          index < config.slots.size() ? config.slots[index].copy_command_line : std::string();
      diagnostics.Say(
          JoinParts({one.label, " kept: its replacement failed (",
                     line.empty() ? std::string_view("no copy command line") : line, ")"}));
    } else if (settled == Settled::kStillKept) {
      diagnostics.Say(JoinParts({one.label, " kept as ", one.kept.hidden_name,
                                 ": it cannot be put back (its name is taken by something that "
                                 "is no file, or the system refused)"}));
    }
  }
}

}  // namespace taviko
