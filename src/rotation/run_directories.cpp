/*
 * Finds the host directories that the run's file names lie in and has a DirectoryTrust weigh them,
 * ending at the first refusal. Each name is normalised, and the deepest of its directories with a
 * host path is weighed, together with how many levels were reached by looking names up. The
 * variant check reads the source names stored in the slots, so it has something to weigh only
 * after those are built.
 */
#include "rotation/run_directories.h"

#include <string>
#include <vector>

#include "base/dos_names.h"
#include "base/run_error.h"
#include "base/upper_case.h"
#include "platform/file_names.h"
#include "rotation/delete_live_files.h"
#include "rotation/slot_file_names.h"

namespace taviko {
namespace {

bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }

// Whether a name starts from the current directory of the current drive.
bool StartsFromCurrentDirectory(std::string_view name, FileSystem& file_system) {
  // With C as the current drive, "ART\X" and "C:ART\X" start from the current directory, while
  // "C:\ART\X" and "\X" do not.
  std::string_view rest = name;
  if (name.size() >= 2 && name[1] == ':') {
    if (RaiseLetter(name[0]) != file_system.CurrentDrive()) return false;
    rest = name.substr(2);
  }
  return rest.empty() || !IsDosSeparator(rest.front());
}

// Joins the first `count` parts: 0 gives the root "C:\", and a longer path carries no separator at
// its end.
std::string DosDirectory(char letter, const std::vector<std::string>& parts, std::size_t count) {
  std::string path{letter, ':', '\\'};
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) path += '\\';
    path += parts[i];
  }
  return path;
}

std::optional<DirectoryRefusal> Weigh(std::string_view name, FileSystem& file_system,
                                      DirectoryTrust& trust) {
  NormalisedName normalised = NormaliseFileName(name, file_system);
  // A name that starts with two separators names nothing.
  if (normalised.path.size() < 3 || normalised.path[1] != ':') return std::nullopt;
  char letter = normalised.path[0];
  std::vector<std::string> parts = DosPathComponents(DirectoryOf(normalised.path).substr(2));
  // How many directories from the top the DOS view alone reaches: all from
  // the drive's root, or those from the current directory down.
  std::size_t first_looked_up = 0;
  if (StartsFromCurrentDirectory(name, file_system)) {
    // From C:\BBS, the name ART\LOGO gives the parts BBS and ART, so the first 1 is the current
    // directory's own. A name that leads out of the current directory leaves the count at 0.
    std::vector<std::string> current = DosPathComponents(file_system.CurrentDirectory(letter));
    bool below = current.size() <= parts.size();
    for (std::size_t i = 0; below && i < current.size(); ++i) below = current[i] == parts[i];
    if (below) first_looked_up = current.size();
  }
  // Tries the deepest directory first and then its parents: two parts give counts 2, 1 and 0. The
  // test comes before the decrement, so the unsigned count ends the loop without wrapping inside
  // it.
  for (std::size_t count = parts.size() + 1; count-- > 0;) {
    std::optional<std::string> host = file_system.HostPath(DosDirectory(letter, parts, count));
    if (!host) continue;
    // With first_looked_up at 1, count 2 gives 2 levels, count 1 gives 1, and the root above the
    // current directory gives 0.
    int looked_up = count >= first_looked_up ? static_cast<int>(count - first_looked_up) + 1 : 0;
    return trust.Weigh(*host, looked_up);
  }
  return std::nullopt;
}

}  // namespace

std::optional<DirectoryRefusal> WeighNameDirectory(std::string_view name, FileSystem& file_system,
                                                   DirectoryTrust& trust) {
  if (!trust.Applies()) return std::nullopt;
  try {
    return Weigh(name, file_system, trust);
  } catch (const RunError&) {
    // A name the rules refuse reaches no directory.
    return std::nullopt;
  }
}

std::optional<DirectoryRefusal> WeighRunDirectories(const RunConfig& config,
                                                    FileSystem& file_system,
                                                    DirectoryTrust& trust) {
  if (!trust.Applies()) return std::nullopt;
  std::vector<std::string> names;
  for (const RotationSlot& slot : config.slots) {
    if (!IsSlotInUse(slot.extension)) continue;
    try {
      names.push_back(LiveFileName(config.base_path, slot.extension));
      // The directory is what counts, and it does not hang on the drawn number, so "1" will do. If
      // only this name is too long, the live name added before it is still weighed.
      names.push_back(VariantFileName(config.base_path, "1", slot.extension));
    } catch (const RunError&) {
      // A name too long to build is never used.
    }
  }
  for (const std::string& name : names) {
    if (auto refusal = WeighNameDirectory(name, file_system, trust)) return refusal;
  }
  return std::nullopt;
}

std::optional<DirectoryRefusal> WeighVariantDirectories(const RunConfig& config,
                                                        FileSystem& file_system,
                                                        DirectoryTrust& trust) {
  for (const RotationSlot& slot : config.slots) {
    // An empty source name means that none was built, so there is no directory to weigh.
    if (!IsSlotInUse(slot.extension) || slot.source_name.empty()) continue;
    if (auto refusal = WeighNameDirectory(slot.source_name, file_system, trust)) return refusal;
  }
  return std::nullopt;
}

}  // namespace taviko
