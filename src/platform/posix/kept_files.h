#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/kept_names.h"
#include "platform/posix/support.h"

namespace taviko {

// The files that deletions keep aside in their host directories, each
// under a name of its own that carries its owner (KeptHostName: this host,
// this process, the time and a random part), so that no other program, on
// this machine or another, ever takes the same name. Nothing is held open
// or locked: a network file system may refuse to rename an open file, and
// its locks may not reach other machines. A kept file another program left
// is settled only when its owner is provably gone (JudgeOwnerHere). Paths
// are host paths.
class KeptHostFiles {
 public:
  // `random_part` makes the random part of each kept name (RandomNamePart
  // unless a test fixes it).
  explicit KeptHostFiles(std::function<std::string()> random_part = {});
  ~KeptHostFiles();
  KeptHostFiles(const KeptHostFiles&) = delete;
  KeptHostFiles& operator=(const KeptHostFiles&) = delete;

  enum class Keeping {
    kKept,      // moved aside; `kept_path` says where
    kVanished,  // the file is no longer there
    kHeld,      // its kept name is taken, or too few descriptors are free
    kDenied,    // the system refuses (a read-only directory, ...)
    kFailed,    // any other refusal (a name too long, a file system that is busy, ...)
  };
  // Moves the file `host_path` aside under its kept name, which must be
  // free; the file is never opened. Before a file is kept, the descriptors
  // that putting it back needs are set aside (ReleaseReserve hands them
  // back): without them nothing is kept. kHeld, kDenied and
  // kFailed say in `why` why, and whether the file still has its name.
  Keeping Keep(const std::string& host_path, std::string& kept_path, std::string& why);
  // Moves a kept file back to `host_path`, never over anything. When that
  // name holds something, it is weighed by itself (never through a link):
  // kNameTaken only for a regular file that, opened, is another file than
  // the kept one (ProveReplaced); else kNameBlocked or kFailed, `why`
  // saying what holds it. The directory is flushed to the disk once for all
  // the files put back in it, by Flush or when this object ends (until then
  // a crash may leave a file under its kept name, for a later program to
  // put back).
  PutBackResult PutBack(const std::string& kept_path, const std::string& host_path);
  // Whether `host_path` holds a regular file other than the kept file at
  // `kept_path`, asked of the host afresh: the name is opened (never
  // through a link, never waiting on a FIFO, a device never opened) and
  // both files compared by device and inode. kNameTaken when it does;
  // kNameBlocked (something that is no regular file, or the kept file
  // itself) or kFailed (it cannot be opened: in doubt) with `why`
  // otherwise; kPutBack when the name is empty after all; kGone when the
  // kept file is.
  static PutBackResult ProveReplaced(const std::string& kept_path, const std::string& host_path);
  // Hands back the descriptors set aside for putting files back.
  void ReleaseReserve() { reserve_.clear(); }
  // Flushes to the disk the directories that files were put back in.
  void Flush();
  // Removes a kept file (its replacement proved) and lets go of it.
  void Remove(const std::string& kept_path);
  // Takes charge of the left-over kept files among `kept_names` in a host
  // directory whose owners are gone (another host's once they are older
  // than the bound); gives their names.
  std::vector<std::string> TakeLeftOvers(const std::string& host_directory,
                                         const std::vector<std::string>& kept_names);
  // The host names that the files in this object's charge in a host
  // directory were kept from.
  std::vector<std::string> OriginalsIn(const std::string& host_directory) const;

 private:
  bool Reserve();

  std::function<std::string()> random_part_;
  // Kept paths in this object's charge: kept here or taken as left over.
  std::set<std::string> held_;
  // Host directories with files put back since the last Flush.
  std::set<std::string> unflushed_;
  // Descriptors set aside by the first Keep for putting files back.
  std::vector<UniqueFd> reserve_;
};

// The names of the kept files in a host directory, where it is small enough
// to be read at little cost (its size on the host says so); nullopt
// otherwise, and when it cannot be opened.
std::optional<std::vector<std::string>> KeptNamesInSmallDirectory(
    const std::string& host_directory);

// A kept or temporary file that a program left in a host directory, with
// its owner and what becomes of it, for taviko-check.
struct LeftBehindName {
  std::string name;
  bool temporary = false;
  std::optional<NameOwner> owner;
  OwnerState state = OwnerState::kRunning;
};
// Every kept and temporary file in a host directory (the directory read
// whatever its size); empty when it cannot be read.
std::vector<LeftBehindName> LeftBehindIn(const std::string& host_directory);

// The owner of a left-over name at `path` (its owner part, and its status
// change time by lstat) as this host judges it; kRunning when it cannot be
// looked at.
OwnerState JudgeLeftOver(const std::string& path, const std::optional<NameOwner>& owner);

}  // namespace taviko
