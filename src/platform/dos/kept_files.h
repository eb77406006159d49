#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace taviko {

// The subdirectory, hidden and system, in which a deletion keeps the files
// of its directory under their own names. Directory searches for ordinary
// files (the run's and COMMAND.COM's) never yield it, nor what is in it.
inline constexpr std::string_view kKeptDirectoryName = "TAVIKO.KPT";

// The files that deletions keep aside (KeptFile: `hidden_name` is
// "TAVIKO.KPT\NAME.EXT"). DOS runs one program at a time, so every kept
// file that this object did not keep or take was left by a run that was
// killed. Full paths are DOS full paths; a subdirectory that no longer
// holds anything is removed.
class KeptDosFiles {
 public:
  enum class Keeping {
    kKept,      // moved aside; `kept` says where
    kVanished,  // nothing has that name; nothing changed
    kDenied,    // a read-only file, which DOS does not delete either
    kNotKept,   // no kept subdirectory can be had (a read-only disk, a full
                // root directory, a path too long, the name taken): nothing
                // changed, the file stays as it is
  };
  // Moves the ordinary file `full_path` into its directory's subdirectory.
  Keeping Keep(const std::string& full_path, std::optional<KeptFile>& kept);
  // Moves a kept file back while its name is free; never over anything.
  PutBackResult PutBack(const KeptFile& kept);
  // Removes a kept file for good; one that DOS refuses to remove stays.
  void Remove(const KeptFile& kept);
  // The kept files in the subdirectory of `full_path`'s directory whose
  // names its last component (with * and ?) selects and that this object
  // does not hold yet; it holds them from now on.
  std::vector<KeptFile> TakeLeftOvers(const std::string& full_path);

 private:
  bool Holds(const std::string& kept_path) const;
  void Forget(const std::string& kept_path);

  std::vector<std::string> held_;  // kept paths, separators as backslashes, upper case
};

}  // namespace taviko
