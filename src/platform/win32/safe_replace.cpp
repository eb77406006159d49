#include "platform/safe_replace.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/name_owner.h"
#include "platform/win32/kept_files.h"
#include "platform/win32/support.h"

namespace taviko {
namespace {

WriteOutcome FromWriteError(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return WriteOutcome::kNoSpace;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
      return WriteOutcome::kAccessDenied;
    default:
      return WriteOutcome::kFailed;
  }
}

std::wstring Join(const std::wstring& directory, const std::wstring& name) {
  std::wstring path = directory;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  return path + name;
}

// Whether a target may be written over: nothing has its name, or it is a
// file without the read-only attribute.
bool Replaceable(const std::wstring& target) {
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
  constexpr DWORD kNoFile =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY;
  return (attributes & kNoFile) == 0;
}

// Removes the temporary files of other programs whose owner is provably
// gone (a killed copy left them); never one of a program that may still
// write it.
void RemoveStaleTemporaries(const std::wstring& directory) {
  std::wstring with_separator = Join(directory, L"");
  for (const LeftBehindWin32& one : LeftBehindInDirectory(with_separator))
    if (one.temporary && IsOwnerGone(one.state)) DeleteFileW(Join(directory, one.name).c_str());
}

// The temporary file, hidden and open without sharing while it is written
// under a name that carries its owner (TemporaryName); deleted when it goes
// out of scope unless committed.
class Temporary {
 public:
  explicit Temporary(const std::wstring& directory) {
    for (int attempt = 0; attempt < 64; ++attempt) {
      path_ = Join(directory, Utf8ToWide(TemporaryName(ThisProcessOwner(), RandomNamePart())));
      file_ = UniqueHandle(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN, nullptr));
      if (file_.valid()) {
        made_ = true;
        return;
      }
      error_ = GetLastError();
      if (error_ != ERROR_FILE_EXISTS && error_ != ERROR_ALREADY_EXISTS) return;
    }
  }
  ~Temporary() {
    if (committed_ || path_.empty()) return;
    file_.Close();  // closed before it is deleted
    if (made()) DeleteFileW(path_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  bool valid() const { return file_.valid(); }
  DWORD error() const { return error_; }
  HANDLE get() const { return file_.get(); }

  // Flushes and closes the finished file, shows it, and only then renames
  // it over the target by its name: no file is renamed while this program
  // has it open (a server may turn such a rename into a removal of the
  // target and a rename that fails). Gives the system's error, 0 when done;
  // `target_gone` then tells whether the target's name is empty.
  DWORD Commit(const std::wstring& target, bool& target_gone) {
    target_gone = false;
    if (!FlushFileBuffers(file_.get())) return GetLastError();
    if (!file_.Close()) return GetLastError();
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    if (!MoveFileExW(path_.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      DWORD refusal = GetLastError();
      DWORD attributes = GetFileAttributesW(target.c_str());
      target_gone =
          attributes == INVALID_FILE_ATTRIBUTES &&
          (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND);
      // A server that replaces by deleting the target first may fail the
      // rename after it: the name is empty now, and one more move onto it
      // replaces nothing.
      if (!target_gone || !MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        return refusal;
      target_gone = false;
    }
    committed_ = true;
    return 0;
  }

 private:
  bool made() const { return made_; }

  UniqueHandle file_;
  std::wstring path_;
  DWORD error_ = 0;
  bool made_ = false;
  bool committed_ = false;
};

// Appends one source to the temporary file; gives the outcome.
WriteOutcome CopyInto(HANDLE from, HANDLE to) {
  static char buffer[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from, buffer, sizeof buffer, &got, nullptr))
      return WriteOutcome::kSourceUnreadable;
    if (got == 0) return WriteOutcome::kDone;
    DWORD written = 0;
    if (!WriteFile(to, buffer, got, &written, nullptr)) return FromWriteError(GetLastError());
    if (written != got) return WriteOutcome::kNoSpace;
  }
}

}  // namespace

WriteOutcome ReplaceSafely(const std::string& host_directory, const std::string& host_name,
                           const std::vector<std::string>& host_sources) {
  std::vector<UniqueHandle> sources;
  for (const std::string& path : host_sources) {
    UniqueHandle source(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!source.valid() || GetFileType(source.get()) != FILE_TYPE_DISK)
      return WriteOutcome::kSourceUnreadable;
    sources.push_back(std::move(source));
  }
  std::wstring directory = Utf8ToWide(host_directory);
  std::wstring target = Join(directory, Utf8ToWide(host_name));
  if (!Replaceable(target)) return WriteOutcome::kAccessDenied;

  RemoveStaleTemporaries(directory);
  Temporary temporary(directory);
  if (!temporary.valid()) return FromWriteError(temporary.error());
  for (const UniqueHandle& source : sources) {
    WriteOutcome outcome = CopyInto(source.get(), temporary.get());
    if (outcome != WriteOutcome::kDone) return outcome;
  }
  // Another copy may have put a target in place meanwhile: it is replaced
  // like one that was there from the start, unless it may not be.
  if (!Replaceable(target)) return WriteOutcome::kAccessDenied;
  bool target_gone = false;
  if (DWORD error = temporary.Commit(target, target_gone)) {
    if (FromWriteError(error) == WriteOutcome::kNoSpace) return WriteOutcome::kNoSpace;
    if (target_gone) return WriteOutcome::kCommitFailedTargetGone;
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)
      return WriteOutcome::kAccessDenied;
    return WriteOutcome::kCommitFailed;
  }
  return WriteOutcome::kDone;
}

void PrepareSafeReplacement() {}

// Windows has no small limit on handles that a copy could meet.
bool HasDescriptorsForCopies() { return true; }

}  // namespace taviko
