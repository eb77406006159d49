#include "platform/win32/kept_files.h"

#include <string>

#include "platform/kept_names.h"

namespace taviko {
namespace {

constexpr DWORD kKeptAccess = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Sets or clears the hidden attribute of an open file.
void SetHidden(HANDLE file, bool hidden) {
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) return;
  DWORD attributes = hidden ? basic.FileAttributes | FILE_ATTRIBUTE_HIDDEN
                            : basic.FileAttributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN};
  FILE_BASIC_INFO changed{};  // times of 0 stay as they are
  changed.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  SetFileInformationByHandle(file, FileBasicInfo, &changed, sizeof changed);
}

bool DeleteOpen(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// An open file without sharing; invalid while another holds it.
UniqueHandle OpenAlone(const std::wstring& path) {
  return UniqueHandle(CreateFileW(path.c_str(), kKeptAccess, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// What a name holds, as its attributes tell it, in words; "" for a file.
std::string AttributeWords(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return "a symbolic link or junction";
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "a directory";
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return "a device";
  return "";
}

// The volume and file number of what `path` names (never through a reparse
// point); false when it cannot be opened.
bool IdentityOf(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  UniqueHandle file(
      CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() && GetFileInformationByHandle(file.get(), &info);
}

}  // namespace

KeptWin32Files::Keeping KeptWin32Files::Keep(const std::wstring& directory,
                                             const std::wstring& path, std::wstring& kept_name,
                                             std::string& why) {
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileW(path.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return Keeping::kVanished;
  FindClose(search);
  if ((entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) return Keeping::kDenied;
  UniqueHandle file(CreateFileW(path.c_str(), kKeptAccess, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Keeping::kVanished;
    if (error == ERROR_SHARING_VIOLATION) {
      why = "another program has it open";
      return Keeping::kHeld;
    }
    why = "it cannot be opened (error " + std::to_string(error) + ")";
    return error == ERROR_ACCESS_DENIED ? Keeping::kDenied : Keeping::kFailed;
  }
  kept_name = Utf8ToWide(KeptHostName(WideToUtf8(entry.cFileName)));
  std::wstring kept_path = directory + kept_name;
  for (int attempt = 0;; ++attempt) {
    DWORD error = RenameOpenFile(file.get(), kept_path, false);
    if (error == 0) break;
    if ((error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) && attempt == 0) {
      // Left by a program that was killed, while this file has the name
      // again: its deletion is complete.
      UniqueHandle left_over = OpenAlone(kept_path);
      if (left_over.valid() && DeleteOpen(left_over.get())) {
        left_over.Close();
        continue;
      }
      why = "its kept name " + WideToUtf8(kept_name) + " is taken";
      return Keeping::kHeld;
    }
    why = "the system refused the move (error " + std::to_string(error) + ")";
    return error == ERROR_ACCESS_DENIED ? Keeping::kDenied : Keeping::kFailed;
  }
  SetHidden(file.get(), true);
  held_[kept_path] = std::move(file);
  return Keeping::kKept;
}

PutBackResult KeptWin32Files::PutBack(const std::wstring& kept_path, const std::wstring& path,
                                      const std::wstring& dos_path) {
  auto it = held_.find(kept_path);
  if (it == held_.end()) return {PutBackOutcome::kGone, ""};
  for (int attempt = 0; attempt < 2; ++attempt) {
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
      if (!GetFileInformationByHandle(it->second.get(), &kept))
        return {PutBackOutcome::kFailed, "the kept file cannot be compared"};
      if (named.dwVolumeSerialNumber == kept.dwVolumeSerialNumber &&
          named.nFileIndexHigh == kept.nFileIndexHigh && named.nFileIndexLow == kept.nFileIndexLow)
        return {PutBackOutcome::kNameBlocked, "its name holds the kept file itself"};
      return {PutBackOutcome::kNameTaken, ""};
    }
    DWORD error = RenameOpenFile(it->second.get(), path, false);
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) continue;
    if (error != 0)
      return {PutBackOutcome::kFailed,
              "the system refused the move (error " + std::to_string(error) + ")"};
    SetHidden(it->second.get(), false);
    held_.erase(it);
    return {PutBackOutcome::kPutBack, ""};
  }
  return {PutBackOutcome::kFailed, "its name is said to be taken, and holds nothing"};
}

void KeptWin32Files::Remove(const std::wstring& kept_path) {
  auto it = held_.find(kept_path);
  if (it == held_.end()) return;
  DeleteOpen(it->second.get());
  held_.erase(it);
}

std::vector<std::wstring> KeptWin32Files::TakeLeftOvers(const std::wstring& directory) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileW((directory + Utf8ToWide(kKeptPrefix) + L"*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        IsKeptHostName(WideToUtf8(entry.cFileName)))
      names.emplace_back(entry.cFileName);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::vector<std::wstring> taken;
  for (const std::wstring& name : names) {
    std::wstring path = directory + name;
    if (held_.count(path) != 0) continue;
    UniqueHandle file = OpenAlone(path);
    if (!file.valid()) continue;
    held_[path] = std::move(file);
    taken.push_back(name);
  }
  return taken;
}

}  // namespace taviko
