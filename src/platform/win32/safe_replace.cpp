#include "platform/safe_replace.h"

#include <windows.h>

#include <string>
#include <vector>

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

// Removes the temporary files that no replacement has open. A replacement
// keeps its file open without sharing until it is renamed, so that deleting
// it fails while it is being written.
void RemoveStaleTemporaries(const std::wstring& directory) {
  WIN32_FIND_DATAW entry{};
  std::wstring pattern = Join(directory, Utf8ToWide(kReplacementTemporaryPrefix) + L"*");
  HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> names;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        IsReplacementTemporary(WideToUtf8(entry.cFileName)))
      names.emplace_back(entry.cFileName);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  for (const std::wstring& name : names) DeleteFileW(Join(directory, name).c_str());
}

// The temporary file, hidden and open without sharing for as long as it
// exists under its name; deleted when it goes out of scope unless committed.
class Temporary {
 public:
  explicit Temporary(const std::wstring& directory) {
    static unsigned counter = 0;
    constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
      unsigned long long seed = GetTickCount64() * 2654435761u ^ GetCurrentProcessId() ^ ++counter;
      std::wstring name = Utf8ToWide(kReplacementTemporaryPrefix);
      for (int i = 0; i < 6; ++i, seed /= 62) name += static_cast<wchar_t>(kLetters[seed % 62]);
      path_ = Join(directory, name);
      file_ = UniqueHandle(CreateFileW(path_.c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
      if (file_.valid()) return;
      error_ = GetLastError();
      if (error_ != ERROR_FILE_EXISTS && error_ != ERROR_ALREADY_EXISTS) return;
    }
  }
  ~Temporary() {
    if (committed_ || !file_.valid()) return;
    file_.Close();
    DeleteFileW(path_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  bool valid() const { return file_.valid(); }
  DWORD error() const { return error_; }
  HANDLE get() const { return file_.get(); }

  // Shows the finished file and renames it over the target through its
  // handle, so that it is never without its writer. Gives the system's
  // error, 0 when done (the target is then replaced).
  DWORD Commit(const std::wstring& target) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    if (!SetFileInformationByHandle(file_.get(), FileBasicInfo, &basic, sizeof basic))
      return GetLastError();
    if (DWORD failure = RenameOpenFile(file_.get(), target, true)) return failure;
    committed_ = true;
    file_.Close();
    return 0;
  }

 private:
  UniqueHandle file_;
  std::wstring path_;
  DWORD error_ = 0;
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
  if (!FlushFileBuffers(temporary.get())) return FromWriteError(GetLastError());
  // Another copy may have put a target in place meanwhile: it is replaced
  // like one that was there from the start, unless it may not be.
  if (!Replaceable(target)) return WriteOutcome::kAccessDenied;
  if (DWORD error = temporary.Commit(target)) return FromWriteError(error);
  return WriteOutcome::kDone;
}

void PrepareSafeReplacement() {}

// Windows has no small limit on handles that a copy could meet.
bool HasDescriptorsForCopies() { return true; }

}  // namespace taviko
