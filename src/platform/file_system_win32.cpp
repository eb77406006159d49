/*
 * Gives the program its files on Windows: DOS paths in code page 437 are turned into wide strings
 * for the Windows calls, and names found are turned back into 8.3 form. OpenForReading passes its
 * handle to a HostFile, which reads and closes it. Calls that may touch a disk hold a NoErrorBoxes
 * for their duration, so a failure comes back as an error code, which is raised as an ErrorKind or
 * answered with an empty result. Paths holding a NUL are turned away first, since the Windows
 * calls would stop at it and act on a shorter path.
 */
#include <string>
#include <utility>

#include "base/dos_names.h"
#include "base/run_error.h"
#include "base/upper_case.h"
#include "platform/file_system.h"
#include "platform/support_win32.h"

namespace taviko {
namespace {

// A disk that is not ready fails the call at once; no box asks the user.
class NoErrorBoxes {
 public:
  // The mode belongs to the calling thread alone; the destructor puts back what was saved here, so
  // these objects may nest.
  NoErrorBoxes() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &saved_); }
  ~NoErrorBoxes() { SetThreadErrorMode(saved_, nullptr); }
  NoErrorBoxes(const NoErrorBoxes&) = delete;
  NoErrorBoxes& operator=(const NoErrorBoxes&) = delete;

 private:
  DWORD saved_ = 0;
};

class HostFile final : public ReadStream {
 public:
  explicit HostFile(UniqueHandle file) : file_(std::move(file)) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    DWORD got = 0;
    // ReadFile takes a 32-bit count. Without the cap a request of 4 GiB would become 0 and look
    // like the end of the file; with it the caller gets a short read of at most 1 GiB.
    auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(file_.get(), buffer, wanted, &got, nullptr))
      Raise(ErrorKind::kDeviceIoError, "read");
    return got;
  }
  void Close() override {
    if (!file_.Close()) Raise(ErrorKind::kDeviceIoError, "close");
  }

 private:
  UniqueHandle file_;
};

ErrorKind OpenErrorKind(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return ErrorKind::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return ErrorKind::kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return ErrorKind::kTooManyFiles;
    case ERROR_NOT_READY:
      return ErrorKind::kDeviceUnavailable;
    case ERROR_INVALID_NAME:
      return ErrorKind::kBadFileName;
    default:
      return ErrorKind::kPathFileAccessError;
  }
}

// The 8.3 form of a directory entry: its short name, or its name when it is
// an 8.3 name itself; nothing when it has neither.
std::optional<std::string> EntryDosName(const WIN32_FIND_DATAW& entry) {
  bool complete = false;
  if (entry.cAlternateFileName[0] != L'\0') {
    // A character that code page 437 lacks becomes '?', which is a wildcard in DOS patterns, so an
    // incomplete conversion is never returned as a name.
    std::string name = WideToCp437(entry.cAlternateFileName, '?', &complete);
    if (complete) return PlainDosName(name);
  }
  std::string name = WideToCp437(entry.cFileName, '?', &complete);
  if (!complete) return std::nullopt;
  return PlainDosName(name);
}

// Read-only and archive are not among these bits, so files that carry them are still found.
constexpr DWORD kNotOrdinary = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;

// The native file system. Paths are DOS paths in code page 437; Windows
// resolves long and short names alike. Directory names come back in their
// short form; host paths are UTF-8.
class HostFileSystem final : public FileSystem {
 public:
  // Others may write but not read the file while it is open.
  std::unique_ptr<ReadStream> OpenForReading(const std::string& full_path) override {
    NoErrorBoxes quiet;
    if (full_path.find('\0') != std::string::npos) Raise(ErrorKind::kBadFileName, "open");
    // Deletion is not shared either, so the file cannot be deleted or renamed while the stream is
    // open.
    UniqueHandle file(CreateFileW(Cp437ToWide(full_path).c_str(), GENERIC_READ, FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) Raise(OpenErrorKind(GetLastError()), "open " + full_path);
    // A device name ("CON", "NUL", "COM1") is not a file.
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
      Raise(ErrorKind::kPathFileAccessError, "open " + full_path);
    return std::make_unique<HostFile>(std::move(file));
  }

  char CurrentDrive() override {
    wchar_t directory[MAX_PATH + 1] = {};
    DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, directory);
    // A length of 0 means failure, and one above MAX_PATH is the size a longer path would need,
    // with no path to read in the buffer.
    if (length >= 2 && length <= MAX_PATH && directory[1] == L':') {
      wchar_t letter = directory[0];
      if (letter >= L'a' && letter <= L'z') letter = static_cast<wchar_t>(letter - L'a' + L'A');
      if (letter >= L'A' && letter <= L'Z') return static_cast<char>(letter);
    }
    return 'C';  // a network directory has no drive letter
  }

  bool DriveExists(char letter) override {
    letter = RaiseLetter(letter);
    if (letter < 'A' || letter > 'Z') return false;
    // Bit 0 stands for A, so C is tested by shifting right by 2.
    return (GetLogicalDrives() >> (letter - 'A') & 1u) != 0;
  }

  std::string CurrentDirectory(char letter) override {
    NoErrorBoxes quiet;
    if (!DriveExists(letter)) Raise(ErrorKind::kDeviceUnavailable, "current directory");
    // Without a backslash "C:" means the current directory of that drive; "C:\" would give its
    // root.
    wchar_t drive[3] = {static_cast<wchar_t>(letter), L':', L'\0'};
    std::wstring full = FullPath(drive);
    std::wstring short_form = ShortPath(full);
    bool complete = false;
    std::string dos = WideToCp437(short_form, '?', &complete);
    // What remains must start like "C:\": a letter, a colon and a separator. The three are then
    // cut off, so "C:\CONFIG~1" gives CONFIG~1 and a root gives an empty string.
    if (!complete || dos.size() < 3 || dos[1] != ':' || (dos[2] != '\\' && dos[2] != '/'))
      Raise(ErrorKind::kDeviceUnavailable, "current directory");
    std::string directory = FoldName(dos.substr(3));
    while (!directory.empty() && directory.back() == '\\') directory.pop_back();
    return directory;
  }

  std::vector<std::string> FindFiles(const std::string& full_path) override {
    NoErrorBoxes quiet;
    std::vector<std::string> names;
    auto [directory, pattern] = SplitDosPath(full_path);
    if (pattern.empty() || full_path.find('\0') != std::string::npos) return names;
    WIN32_FIND_DATAW entry{};
    // Everything in the directory is listed and MatchesDosPattern does the choosing, because
    // Windows would also test long names against the pattern. The star is added directly, so the
    // directory part has to keep its final separator.
    HANDLE search = FindFirstFileW((Cp437ToWide(directory) + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      // In a do-while loop continue goes to the condition, so the search still moves on to the
      // next entry.
      if ((entry.dwFileAttributes & kNotOrdinary) != 0) continue;
      std::optional<std::string> dos_name = EntryDosName(entry);
      if (dos_name && MatchesDosPattern(pattern, *dos_name)) names.push_back(*dos_name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
  }

  void Delete(const std::string& full_path) override {
    NoErrorBoxes quiet;
    if (full_path.find('\0') != std::string::npos) Raise(ErrorKind::kFileNotFound, "delete");
    if (!DeleteFileW(Cp437ToWide(full_path).c_str())) {
      // Windows denies access when the path names a read-only file or a directory.
      Raise(GetLastError() == ERROR_ACCESS_DENIED ? ErrorKind::kPathFileAccessError
                                                  : ErrorKind::kFileNotFound,
            "delete " + full_path);
    }
  }

  std::optional<std::string> HostPath(const std::string& full_path) override {
    NoErrorBoxes quiet;
    if (full_path.find('\0') != std::string::npos) return std::nullopt;
    // A full path can be formed for a file that does not exist; the attributes tell whether
    // something is there.
    std::wstring full = FullPath(Cp437ToWide(full_path));
    if (full.empty() || GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES)
      return std::nullopt;
    return WideToUtf8(full);
  }

 private:
  static std::wstring FullPath(const std::wstring& path) {
    // The first call returns the size with the terminating NUL, the second the length without it,
    // hence the resize: "C:\A.B" gives 7, then 6.
    DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return {};
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    full.resize(length);
    return full;
  }
  // The short form of an existing path; the path itself when it has none.
  static std::wstring ShortPath(const std::wstring& path) {
    DWORD length = GetShortPathNameW(path.c_str(), nullptr, 0);
    // This fails for a path that does not exist, among others; the caller then goes on with the
    // long form.
    if (length == 0) return path;
    std::wstring short_form(length, L'\0');
    length = GetShortPathNameW(path.c_str(), short_form.data(), length);
    if (length == 0) return path;
    short_form.resize(length);
    return short_form;
  }
};

}  // namespace

std::unique_ptr<FileSystem> OpenHostFileSystem() { return std::make_unique<HostFileSystem>(); }

}  // namespace taviko
