#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/support.h"

namespace taviko {

// The files that deletions keep aside in their host directories (under
// KeptHostName), each locked with flock through a descriptor held here
// until it is put back or removed, or this object ends. A kept file whose
// lock can be taken belongs to no running program: one that was killed
// left it. Paths are host paths.
class KeptHostFiles {
 public:
  KeptHostFiles() = default;
  ~KeptHostFiles();
  KeptHostFiles(const KeptHostFiles&) = delete;
  KeptHostFiles& operator=(const KeptHostFiles&) = delete;

  enum class Keeping {
    kKept,      // moved aside and held; `kept_path` says where
    kVanished,  // the file is no longer there
    kHeld,      // another running program holds it or its kept name
    kDenied,    // the system refuses (a read-only directory, ...)
    kFailed,    // any other refusal (a name too long, ...)
  };
  // Moves the regular file `host_path` aside under its kept name, which must
  // be free or a left-over one (that is removed: the file it came from is
  // there again). The file is locked before it moves, so no other program
  // ever sees it kept and unlocked. Before the first file is kept, the
  // descriptors that putting it back needs are set aside (ReleaseReserve
  // hands them back): without them nothing is kept (kHeld, `why` says so).
  // kHeld and kFailed set `why` in words.
  Keeping Keep(const std::string& host_path, std::string& kept_path, std::string& why);
  // Moves a kept file back to `host_path`, never over anything. When that
  // name holds something, the name is weighed by itself (never through a
  // link): kNameTaken only for a regular file that, opened, is another file
  // than the kept one (ProveReplaced); else kNameBlocked or kFailed, `why`
  // saying what holds it. The directory is flushed to the disk once for all
  // the files put back in it, by Flush or when this object ends (until then
  // a crash may leave a file under its kept name, for a later program to
  // put back).
  PutBackResult PutBack(const std::string& kept_path, const std::string& host_path);
  // Whether `host_path` holds a regular file other than the kept file at
  // `kept_path`, asked of the host afresh: the name is opened (never
  // through a link, never waiting on a FIFO) and both files compared by
  // device and inode. kNameTaken when it does; kNameBlocked (something that
  // is no regular file, or the kept file itself) or kFailed (it cannot be
  // opened: in doubt) with `why` otherwise; kPutBack when the name is empty
  // after all; kGone when the kept file is.
  static PutBackResult ProveReplaced(const std::string& kept_path, const std::string& host_path);
  // Hands back the descriptors set aside for putting files back.
  void ReleaseReserve() { reserve_.clear(); }
  // Flushes to the disk the directories that files were put back in.
  void Flush();
  // Removes a kept file and lets go of it.
  void Remove(const std::string& kept_path);
  // Takes hold of the left-over kept files among `kept_names` in a host
  // directory; gives their names.
  std::vector<std::string> TakeLeftOvers(const std::string& host_directory,
                                         const std::vector<std::string>& kept_names);
  // The host names that the files held here in a host directory were kept
  // from.
  std::vector<std::string> OriginalsIn(const std::string& host_directory) const;

 private:
  // Locks the file at a path unless another holds it; none when it is held
  // or cannot be opened (errno then tells why it could not be opened).
  static UniqueFd LockedDescriptor(const std::string& path, bool& held);

  void Hold(const std::string& kept_path, UniqueFd fd);
  void Release(const std::string& kept_path);

  // So many kept files are locked at most, so that a wildcard that keeps a
  // whole large directory leaves the program its descriptors.
  static constexpr int kMaxLocks = 64;

  // kept path -> the descriptor that holds its lock, if any
  std::map<std::string, UniqueFd> held_;
  // Host directories with files put back since the last Flush.
  std::set<std::string> unflushed_;
  int locks_ = 0;
  // Descriptors set aside by the first Keep for putting files back.
  std::vector<UniqueFd> reserve_;
  bool Reserve();
};

// The names of the kept files in a host directory, where it is small enough
// to be read at little cost (its size on the host says so); nullopt
// otherwise, and when it cannot be opened.
std::optional<std::vector<std::string>> KeptNamesInSmallDirectory(
    const std::string& host_directory);

}  // namespace taviko
