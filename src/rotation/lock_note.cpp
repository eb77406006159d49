#include "rotation/lock_note.h"

#include <set>

#include "base/run_error.h"
#include "base/text.h"
#include "platform/file_names.h"
#include "rotation/delete_live_files.h"
#include "rotation/slot_file_names.h"

namespace taviko {

std::string LocalLocksNote(const RunConfig& config, FileSystem& file_system,
                           const LockReachProbe& probe) {
  if (!probe) return "";
  std::set<std::string> asked;
  for (const RotationSlot& slot : config.slots) {
    if (!IsSlotInUse(slot.extension)) continue;
    try {
      std::string directory = DirectoryOf(
          NormaliseFileName(LiveFileName(config.base_path, slot.extension), file_system).path);
      if (directory.empty() || !asked.insert(directory).second) continue;
      // The directory itself, without the separator that ends it (but for
      // a drive's root).
      std::string itself = directory;
      if (itself.size() > 3) itself.pop_back();
      std::optional<std::string> host = file_system.HostPath(itself);
      if (!host) continue;
      if (std::optional<std::string> local = probe(*host))
        return JoinParts({directory, " is on ", *local,
                          ", whose locks do not reach other machines: runs there cannot see "
                          "this run's locks, only the owners in the names of its kept and "
                          "temporary files"});
    } catch (const RunError&) {
      // A name the run cannot make is said by the deletion.
    }
  }
  return "";
}

}  // namespace taviko
