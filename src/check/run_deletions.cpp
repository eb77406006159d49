/*
 * Works out which files a run's deletions take away by resolving each used slot's live name and
 * walking its matches in the order FindFiles gives them. Paths from all slots gather in one set,
 * so a file reached by two slots appears once.
 */
#include "check/run_deletions.h"

#include <optional>
#include <set>
#include <string>

#include "base/run_error.h"
#include "platform/file_names.h"
#include "rotation/delete_live_files.h"
#include "rotation/slot_file_names.h"

namespace taviko {
namespace {

// Whether a run's deletion can remove a match with these facts.
bool Deletable(bool has_host, const HostFileFacts& facts) {
  return !facts.read_only && !(has_host && !facts.parent_writable);
}

}  // namespace

std::set<std::string> FilesARunDeletes(const RunConfig& config, CheckServices& services) {
  std::set<std::string> deleted;
  FileSystem& files = services.file_system;
  for (const RotationSlot& slot : config.slots) {
    if (!IsSlotInUse(slot.extension)) continue;
    try {
      NormalisedName normalised =
          NormaliseFileName(LiveFileName(config.base_path, slot.extension), files);
      for (const std::string& match : files.FindFiles(normalised.path)) {
        std::string path = DirectoryOf(normalised.path) + match;
        std::optional<std::string> host = files.HostPath(path);
        // Leaves only this slot's loop: matches already inserted stay in the set, and the next
        // slot is still examined.
        if (!Deletable(host.has_value(), services.facts(host.value_or("")))) break;
        deleted.insert(path);
      }
    } catch (const RunError&) {
    }
  }
  return deleted;
}

}  // namespace taviko
