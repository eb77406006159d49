#include "rotation/settle_kept_files.h"

#include <string>

#include "base/text.h"

namespace taviko {

Settled SettleKeptFile(const KeptFile& kept, FileSystem& file_system, std::string* why) {
  PutBackResult result = file_system.PutBack(kept);
  switch (result.outcome) {
    case PutBackOutcome::kPutBack:
      return Settled::kPutBack;
    case PutBackOutcome::kGone:
      return Settled::kGone;
    case PutBackOutcome::kNameTaken:
      file_system.RemoveKept(kept);
      return Settled::kRemoved;
    case PutBackOutcome::kNameBlocked:  // a link, a directory or a device is no replacement
    case PutBackOutcome::kFailed:
      break;
  }
  if (why) *why = result.why.empty() ? std::string("the system refused") : result.why;
  return Settled::kStillKept;
}

void SettleKeptFiles(const std::vector<KeptLiveFile>& kept, const RunConfig& config,
                     FileSystem& file_system, Diagnostics& diagnostics) {
  for (const KeptLiveFile& one : kept) {
    std::string why;
    Settled settled = SettleKeptFile(one.kept, file_system, &why);
    std::size_t index = static_cast<std::size_t>(one.slot_number - 1);
    const RotationSlot* slot = index < config.slots.size() ? &config.slots[index] : nullptr;
    if (settled == Settled::kPutBack) {
      const std::string& line = slot ? slot->copy_command_line : std::string();
      std::string_view shown = line.empty() ? std::string_view("no copy command line") : line;
      // After an interpreter that ended with status 0 all that is known is
      // that the name is empty: the copy failed without saying so (as
      // COMMAND.COM does), or another program moved the new file away. A
      // run that keeps it now is rotating that name: nothing went wrong
      // here, and that run says what goes wrong with it.
      bool ended_well = slot && slot->copy_ended_well;
      if (ended_well && file_system.AnotherRunKeeps(one.kept)) continue;
      diagnostics.Say(JoinParts({one.label,
                                 ended_well ? " kept: its replacement is missing after the copy ("
                                            : " kept: its replacement failed (",
                                 shown, ")"}));
    } else if (settled == Settled::kStillKept) {
      diagnostics.Say(JoinParts(
          {one.label, " kept as ", one.kept.hidden_name, ": it cannot be put back: ", why}));
    }
  }
}

}  // namespace taviko
