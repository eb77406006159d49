#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/kept_names.h"
#include "platform/win32/support.h"

namespace taviko {

// The files that deletions keep aside in their directories, each under a
// name of its own that carries its owner (KeptHostName), with the hidden
// attribute. Nothing is held open: a file is renamed only while no handle
// of this program's is open on it (a server may refuse to rename an open
// file), and a kept file another program left is settled only when its
// owner is provably gone. Paths are native paths; directories end in a
// backslash.
class KeptWin32Files {
 public:
  enum class Keeping { kKept, kVanished, kHeld, kDenied, kFailed };
  // Moves the file at `path` in `directory` aside under its kept name (set
  // in `kept_name`), which must be free. kHeld, kDenied and kFailed say why
  // in `why`.
  Keeping Keep(const std::wstring& directory, const std::wstring& path, std::wstring& kept_name,
               std::string& why);
  // Moves a kept file back to `path`, never over anything. `dos_path` is
  // its DOS name (a short name, any letter case): what holds it is opened
  // (never through a reparse point) and only another regular file there is
  // kNameTaken.
  PutBackResult PutBack(const std::wstring& kept_path, const std::wstring& path,
                        const std::wstring& dos_path);
  // Removes a kept file (its replacement proved) and lets go of it.
  void Remove(const std::wstring& kept_path);
  // Takes charge of the left-over kept files in a directory whose owners
  // are gone; gives their names.
  std::vector<std::wstring> TakeLeftOvers(const std::wstring& directory);

 private:
  std::set<std::wstring> held_;  // kept paths in this object's charge
};

// Seconds since 1970 of a FILETIME.
std::int64_t UnixSeconds(const FILETIME& time);
// When a directory entry last changed, as a search gives it: the later of
// its creation and its last write.
std::int64_t EntryChanged(const WIN32_FIND_DATAW& entry);

// Every kept file (not temporary ones) in a directory with its owner, as
// taviko-check lists them.
struct LeftBehindWin32 {
  std::wstring name;
  bool temporary = false;
  std::optional<NameOwner> owner;
  OwnerState state = OwnerState::kRunning;
};
std::vector<LeftBehindWin32> LeftBehindInDirectory(const std::wstring& directory);

}  // namespace taviko
