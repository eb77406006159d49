#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/win32/support.h"

namespace taviko {

// The files that deletions keep aside in their directories (under
// KeptHostName, with the hidden attribute), each held open here until it is
// put back or removed, or this object ends. A program that opens a kept
// file without sharing can only while no one else holds it: then a program
// that was killed left it. Paths are native paths; directories end in a
// backslash.
class KeptWin32Files {
 public:
  enum class Keeping { kKept, kVanished, kHeld, kDenied, kFailed };
  // Moves the file at `path` in `directory` aside under its kept name (set
  // in `kept_name`), which must be free or a left-over one (removed then).
  // kHeld, kDenied and kFailed say why in `why`.
  Keeping Keep(const std::wstring& directory, const std::wstring& path, std::wstring& kept_name,
               std::string& why);
  // Moves a kept file back to `path`, never over anything. `dos_path` is
  // its DOS name (a short name, any letter case): what holds it is opened
  // (never through a reparse point) and only another regular file there is
  // kNameTaken.
  PutBackResult PutBack(const std::wstring& kept_path, const std::wstring& path,
                        const std::wstring& dos_path);
  // Removes a kept file and lets go of it.
  void Remove(const std::wstring& kept_path);
  // Takes hold of the left-over kept files in a directory; gives their names.
  std::vector<std::wstring> TakeLeftOvers(const std::wstring& directory);

 private:
  std::map<std::wstring, UniqueHandle> held_;
};

}  // namespace taviko
