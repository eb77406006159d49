/*
 * Renames files aside within their directory under hidden names that carry an owner, and later
 * moves them back, deletes them or finds those that other processes left. Keep and TakeLeftOvers
 * enter a path in held_, while Remove and a finished or pointless PutBack take it out; a refused
 * PutBack leaves it there for another try. The moves go without MOVEFILE_REPLACE_EXISTING, so an
 * occupied name makes them fail instead of losing a file. After a failed move the names on disk
 * are looked at as well as the error code.
 */
#include "platform/win32/kept_files.h"

#include <string>

#include "platform/kept_names.h"
#include "platform/name_owner.h"
#include "platform/safe_replace.h"

namespace taviko {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What a name holds, as its attributes tell it, in words; "" for a file.
std::string AttributeWords(DWORD attributes) {
  // A junction carries the directory attribute too, so the reparse point is tested first;
  // otherwise it would be reported as a plain directory.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return "a symbolic link or junction";
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "a directory";
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return "a device";
  return "";
}

// The volume and file number of what `path` names (never through a reparse
// point), asked of the system afresh by opening it; false when it cannot
// be opened (GetLastError says why).
bool IdentityOf(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  // Asking for attributes alone needs no access to the data, and FILE_FLAG_BACKUP_SEMANTICS is
  // what lets CreateFileW open a directory.
  UniqueHandle file(
      CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return false;
  bool known = GetFileInformationByHandle(file.get(), &info) != 0;
  // Closing the handle may change the last error, which callers read after a false result, so it
  // is saved and set again.
  DWORD error = GetLastError();
  file.Close();
  SetLastError(error);
  return known;
}

// A name counts as absent only when the system says it was not found. Another error, such as a
// denied access, counts as present, so no file is reported gone merely because it could not be
// examined.
bool Present(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ||
         (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND);
}

void SetHidden(const std::wstring& path, bool hidden) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Only the hidden bit changes. A file with no other attribute comes to 0 when shown, and Windows
  // expects FILE_ATTRIBUTE_NORMAL for that.
  attributes =
      hidden ? attributes | FILE_ATTRIBUTE_HIDDEN : attributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN};
  SetFileAttributesW(path.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes);
}

std::string Refusal(DWORD error) {
  return "the system refused the move (error " + std::to_string(error) + ")";
}

}  // namespace

// A copied file can keep an old write time under a new creation time: written at 1000 and created
// at 5000 gives 5000.
std::int64_t EntryChanged(const WIN32_FIND_DATAW& entry) {
  std::int64_t written = UnixSeconds(entry.ftLastWriteTime);
  std::int64_t created = UnixSeconds(entry.ftCreationTime);
  return written > created ? written : created;
}

KeptWin32Files::Keeping KeptWin32Files::Keep(const std::wstring& directory,
                                             const std::wstring& path, std::wstring& kept_name,
                                             std::string& why) {
  WIN32_FIND_DATAW entry{};
  // The search gives the name as the directory stores it, so the kept name is built from the long
  // name even when `path` uses a short one or another letter case.
  HANDLE search = FindFirstFileW(path.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return Keeping::kVanished;
  FindClose(search);
  // MoveFileExW renames a read-only file without complaint, so the attribute has to be checked
  // before the move.
  if ((entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) return Keeping::kDenied;
  kept_name =
      Utf8ToWide(KeptHostName(WideToUtf8(entry.cFileName), ThisProcessOwner(), RandomNamePart()));
  std::wstring kept_path = directory + kept_name;
  // The file is not opened: it is renamed by its name, never over anything.
  if (MoveFileExW(path.c_str(), kept_path.c_str(), MOVEFILE_WRITE_THROUGH)) {
    SetHidden(kept_path, true);
    held_.insert(kept_path);
    return Keeping::kKept;
  }
  // Saved at once, because the calls of Present below overwrite the last error.
  DWORD error = GetLastError();
  // After a move that failed, the names are looked at: it may have
  // happened all the same.
  bool live = Present(path);
  // The old name empty and the kept name filled means the move was carried out although an error
  // came back, as can happen on a network drive.
  if (!live && Present(kept_path)) {
    SetHidden(kept_path, true);
    held_.insert(kept_path);
    return Keeping::kKept;
  }
  if (!live && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))
    return Keeping::kVanished;
  if (error == ERROR_SHARING_VIOLATION) {
    why = "another program has it open";
    return Keeping::kHeld;
  }
  // No second name is drawn here; a new call of Keep draws a new random part.
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    why = "its kept name " + WideToUtf8(kept_name) + " is taken";
    return Keeping::kHeld;
  }
  why = Refusal(error);
  if (!live) why += "; its name is empty now";
  return error == ERROR_ACCESS_DENIED ? Keeping::kDenied : Keeping::kFailed;
}

PutBackResult KeptWin32Files::PutBack(const std::wstring& kept_path, const std::wstring& path,
                                      const std::wstring& dos_path) {
  if (!Present(kept_path)) {
    held_.erase(kept_path);
    return {PutBackOutcome::kGone, ""};
  }
  // The name can change hands between the look and the move: its holder may vanish before it is
  // opened, or a file may appear just before the rename. Either case goes round once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The DOS name is asked first, since a file with a different long name may hold it as its
    // short name.
    DWORD attributes = GetFileAttributesW(dos_path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      std::string words = AttributeWords(attributes);
      if (!words.empty()) return {PutBackOutcome::kNameBlocked, "its name holds " + words};
      BY_HANDLE_FILE_INFORMATION named{};
      BY_HANDLE_FILE_INFORMATION kept{};
      if (!IdentityOf(dos_path, named) && !IdentityOf(path, named)) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) continue;  // gone meanwhile
        return {PutBackOutcome::kFailed, "what holds its name cannot be opened"};
      }
      if (!IdentityOf(kept_path, kept))
        return {PutBackOutcome::kFailed, "the kept file cannot be opened to compare it"};
      // Equal volume and file numbers mean one file under two names, for example through a hard
      // link, so no other file is in the way.
      if (named.dwVolumeSerialNumber == kept.dwVolumeSerialNumber &&
          named.nFileIndexHigh == kept.nFileIndexHigh && named.nFileIndexLow == kept.nFileIndexLow)
        return {PutBackOutcome::kNameBlocked, "its name holds the kept file itself"};
      return {PutBackOutcome::kNameTaken, ""};
    }
    // Shown before the move, so that the file does not appear under its own name still hidden; a
    // failed move hides it again.
    SetHidden(kept_path, false);
    if (MoveFileExW(kept_path.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
      held_.erase(kept_path);
      return {PutBackOutcome::kPutBack, ""};
    }
    DWORD error = GetLastError();
    SetHidden(kept_path, true);
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) continue;
    if (!Present(kept_path)) {
      held_.erase(kept_path);
      return {PutBackOutcome::kGone, ""};
    }
    std::string why = Refusal(error);
    if (!Present(path)) why += "; its name is still empty";
    return {PutBackOutcome::kFailed, why};
  }
  // Reached only when both passes ended in `continue`.
  return {PutBackOutcome::kFailed, "its name is said to be taken, and holds nothing"};
}

void KeptWin32Files::Remove(const std::wstring& kept_path) {
  DeleteFileW(kept_path.c_str());
  held_.erase(kept_path);
}

std::vector<LeftBehindWin32> LeftBehindInDirectory(const std::wstring& directory) {
  std::vector<LeftBehindWin32> found;
  WIN32_FIND_DATAW entry{};
  // The pattern is appended as it stands, so `directory` must end in a backslash.
  HANDLE search = FindFirstFileW((directory + L".taviko-*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    // In a do-while loop `continue` still runs the FindNextFileW condition, so a skipped entry
    // does not stall the search.
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    std::string name = WideToUtf8(entry.cFileName);
    LeftBehindWin32 one{entry.cFileName, false, std::nullopt, OwnerState::kRunning};
    if (std::optional<KeptName> kept = ParseKeptName(name)) {
      one.owner = kept->owner;
    } else if (IsReplacementTemporary(name)) {
      one.temporary = true;
      one.owner = TemporaryOwner(name);
    } else {
      continue;
    }
    one.state = JudgeOwnerHere(one.owner, EntryChanged(entry));
    found.push_back(std::move(one));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return found;
}

// This object's own kept files match the search too, and held_ rules them out. Paths taken here
// enter held_, so a second call does not give them again.
std::vector<std::wstring> KeptWin32Files::TakeLeftOvers(const std::wstring& directory) {
  std::vector<std::wstring> taken;
  for (const LeftBehindWin32& one : LeftBehindInDirectory(directory)) {
    std::wstring path = directory + one.name;
    if (one.temporary || held_.count(path) != 0 || !IsOwnerGone(one.state)) continue;
    held_.insert(path);
    taken.push_back(one.name);
  }
  return taken;
}

}  // namespace taviko
