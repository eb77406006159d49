/*
 * Carries out the program's DOS-style file requests through the wide-character Win32 calls. A path
 * arrives in code page 437, is in most methods checked for an embedded NUL, then widened and
 * handed to Windows; names go back in 8.3 form or, for host use, as UTF-8. Opening, deleting and
 * asking for the current directory raise a run error on failure, while searches and lookups answer
 * with an empty result. A file moved aside is known afterwards by its DOS path and hidden name,
 * from which later calls rebuild where it lies.
 */
#include "platform/file_system.h"

#include <string>
#include <utility>

#include "base/dos_names.h"
#include "base/run_error.h"
#include "base/upper_case.h"
#include "platform/kept_names.h"
#include "platform/name_owner.h"
#include "platform/safe_replace.h"
#include "platform/win32/kept_files.h"
#include "platform/win32/support.h"

namespace taviko {
namespace {

// A disk that is not ready fails the call at once; no box asks the user.
class NoErrorBoxes {
 public:
  // The mode belongs to the calling thread, and the former one is saved for the destructor. Guards
  // may therefore nest: WriteCopy holds one while HostPath sets and restores its own.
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
    // ReadFile counts in 32 bits, so a larger size is cut to 1 GiB before the cast; 4 GiB cast
    // directly would become 0 and look like the end of the file. A caller may get fewer bytes than
    // it asked for and must read until 0 comes back.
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

// Codes without a case of their own, such as a sharing violation, become the path/file access
// error. A directory opened as a file ends there too, since CreateFileW denies it.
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
  // A short name that converts whole decides the answer, even when PlainDosName refuses it. One
  // that does not is passed over for the long name, because a "?" in it would read as a wildcard.
  if (entry.cAlternateFileName[0] != L'\0') {
    std::string name = WideToCp437(entry.cAlternateFileName, '?', &complete);
    if (complete) return PlainDosName(name);
  }
  std::string name = WideToCp437(entry.cFileName, '?', &complete);
  if (!complete) return std::nullopt;
  return PlainDosName(name);
}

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
    // The path goes to Windows as a C string that ends at its first NUL, so "A.TXT" followed by
    // NUL and more text would open A.TXT.
    if (full_path.find('\0') != std::string::npos) Raise(ErrorKind::kBadFileName, "open");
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
    // On success the length leaves out the terminator. For a buffer that is too small it is the
    // size needed, above MAX_PATH, and on failure it is 0; both end in 'C'.
    if (length >= 2 && length <= MAX_PATH && directory[1] == L':') {
      // The test against 0x80 comes before the narrowing: U+0143 cut to one byte would be 0x43, a
      // false 'C'.
      char letter = directory[0] < 0x80 ? RaiseLetter(static_cast<char>(directory[0])) : '\0';
      if (letter >= 'A' && letter <= 'Z') return letter;
    }
    return 'C';  // a network directory has no drive letter
  }

  bool DriveExists(char letter) override {
    letter = RaiseLetter(letter);
    if (letter < 'A' || letter > 'Z') return false;
    return (GetLogicalDrives() >> (letter - 'A') & 1u) != 0;
  }

  std::string CurrentDirectory(char letter) override {
    NoErrorBoxes quiet;
    if (!DriveExists(letter)) Raise(ErrorKind::kDeviceUnavailable, "current directory");
    // "D:" without a backslash means the current directory of that drive, which GetFullPathNameW
    // fills in; "D:\" would give the root instead.
    wchar_t drive[3] = {static_cast<wchar_t>(letter), L':', L'\0'};
    std::wstring full = FullPath(drive);
    std::wstring short_form = ShortPath(full);
    bool complete = false;
    std::string dos = WideToCp437(short_form, '?', &complete);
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
    // The whole directory is read and matched here, because Windows would test the pattern against
    // long names as well. A file for which EntryDosName finds no 8.3 name is not listed.
    HANDLE search = FindFirstFileW((Cp437ToWide(directory) + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      // In a do-while loop, continue goes on to the condition, so FindNextFileW still moves to the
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
      // Access denied, as for a read-only file, is told apart; the other failures, a missing
      // directory among them, count as file not found.
      Raise(GetLastError() == ERROR_ACCESS_DENIED ? ErrorKind::kPathFileAccessError
                                                  : ErrorKind::kFileNotFound,
            "delete " + full_path);
    }
  }

  KeepResult Keep(const std::string& full_path) override {
    NoErrorBoxes quiet;
    if (full_path.find('\0') != std::string::npos) return {};
    std::wstring kept_name;
    std::string why;
    // The KeptFile made from this holds the full DOS path and the hidden name but no separate
    // directory. PutBack and RemoveKept take the directory from the path again, so the kept file
    // has to stay in it.
    switch (kept_.Keep(Cp437ToWide(SplitDosPath(full_path).first), Cp437ToWide(full_path),
                       kept_name, why)) {
      case KeptWin32Files::Keeping::kKept:
        return {KeepResult::Kind::kKept, KeptFile{full_path, WideToUtf8(kept_name)}, ""};
      case KeptWin32Files::Keeping::kVanished:
        return {};
      case KeptWin32Files::Keeping::kDenied:
        return {KeepResult::Kind::kDenied, {}, why};
      case KeptWin32Files::Keeping::kHeld:
      case KeptWin32Files::Keeping::kFailed:
        break;
    }
    return {KeepResult::Kind::kNotMoved, {}, why};
  }

  PutBackResult PutBack(const KeptFile& kept) override {
    NoErrorBoxes quiet;
    std::wstring directory = Cp437ToWide(SplitDosPath(kept.full_path).first);
    std::string original = OriginalHostName(kept.hidden_name);
    if (original.empty()) return {PutBackOutcome::kFailed, "its kept name is not understood"};
    return kept_.PutBack(directory + Utf8ToWide(kept.hidden_name), directory + Utf8ToWide(original),
                         Cp437ToWide(kept.full_path));
  }

  void RemoveKept(const KeptFile& kept) override {
    kept_.Remove(Cp437ToWide(SplitDosPath(kept.full_path).first) + Utf8ToWide(kept.hidden_name));
  }

  bool AnotherRunKeeps(const KeptFile& kept) override {
    NoErrorBoxes quiet;
    std::string original = FoldName(OriginalHostName(kept.hidden_name));
    for (const LeftBehindWin32& one :
         LeftBehindInDirectory(Cp437ToWide(SplitDosPath(kept.full_path).first))) {
      std::string name = WideToUtf8(one.name);
      if (one.temporary || name == kept.hidden_name || FoldName(OriginalHostName(name)) != original)
        continue;
      // A state that IsOwnerGone does not accept counts as a live owner, so a doubtful case
      // answers true. Other files kept by this process do not count.
      if (one.state != OwnerState::kThisProcess && !IsOwnerGone(one.state)) return true;
    }
    return false;
  }

  std::vector<LeftBehindFile> LeftBehindIn(const std::string& full_path) override {
    NoErrorBoxes quiet;
    std::vector<LeftBehindFile> listed;
    if (full_path.find('\0') != std::string::npos) return listed;
    std::string directory = SplitDosPath(full_path).first;
    std::int64_t now = SecondsNow();
    for (const LeftBehindWin32& one : LeftBehindInDirectory(Cp437ToWide(directory))) {
      std::string hidden = WideToUtf8(one.name);
      LeftBehindFile file{hidden, one.temporary, "", OwnerWords(one.owner, one.state, now),
                          IsOwnerGone(one.state)};
      if (!one.temporary) {
        std::string original = WideToCp437(Utf8ToWide(OriginalHostName(hidden)));
        file.kept_from = directory + PlainDosName(original).value_or(original);
      }
      listed.push_back(std::move(file));
    }
    return listed;
  }

  std::vector<KeptFile> LeftOverKept(const std::string& full_path) override {
    NoErrorBoxes quiet;
    std::vector<KeptFile> left_over;
    if (full_path.find('\0') != std::string::npos) return left_over;
    std::string directory = SplitDosPath(full_path).first;
    // The last part of full_path, "*.*" for instance, plays no role here. The pairs have the same
    // form that Keep returns, so PutBack and RemoveKept can take them.
    for (const std::wstring& name : kept_.TakeLeftOvers(Cp437ToWide(directory))) {
      std::string hidden = WideToUtf8(name);
      std::string original = WideToCp437(Utf8ToWide(OriginalHostName(hidden)));
      left_over.push_back({directory + PlainDosName(original).value_or(original), hidden});
    }
    return left_over;
  }

  std::optional<std::string> HostPath(const std::string& full_path) override {
    NoErrorBoxes quiet;
    if (full_path.find('\0') != std::string::npos) return std::nullopt;
    std::wstring full = FullPath(Cp437ToWide(full_path));
    // GetFullPathNameW works on the text alone and does not look at the disk, so existence needs
    // this separate question.
    if (full.empty() || GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES)
      return std::nullopt;
    return WideToUtf8(full);
  }

  FileEntry Look(const std::string& full_path) override {
    NoErrorBoxes quiet;
    FileEntry entry;
    // The length 3 brings the NUL into the set; built from the bare literal, the view would end
    // before it. A wildcard names no single entry, and LongName's search would take the first
    // match.
    if (full_path.find_first_of(std::string_view("*?\0", 3)) != std::string::npos) return entry;
    std::wstring path = Cp437ToWide(full_path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return entry;
    // Asking for no access reads just the metadata, so other programs' sharing modes do not get in
    // the way. FILE_FLAG_BACKUP_SEMANTICS is what lets a directory be opened.
    UniqueHandle file(CreateFileW(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    bool known = file.valid() && GetFileInformationByHandle(file.get(), &information);
    DWORD attributes = data.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      entry.kind = FileEntry::Kind::kDirectory;
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0 || !known ||
               GetFileType(file.get()) != FILE_TYPE_DISK) {
      // A file that could not be opened lands here too, as its type cannot be checked without a
      // handle. A directory is settled by its attributes alone.
      entry.kind = FileEntry::Kind::kOther;
    } else {
      entry.kind = FileEntry::Kind::kFile;
      entry.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    }
    entry.hidden = (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    entry.host_name = LongName(path);
    if (known) {
      // Volume and file index together name the file itself, so its long and its short path give
      // equal strings.
      entry.identity = std::to_string(information.dwVolumeSerialNumber) + ":" +
                       std::to_string(information.nFileIndexHigh) + ":" +
                       std::to_string(information.nFileIndexLow);
    }
    return entry;
  }

  WriteOutcome WriteCopy(const std::string& full_directory, const std::string& host_name,
                         const std::vector<std::string>& sources) override {
    NoErrorBoxes quiet;
    std::optional<std::string> directory = HostPath(full_directory);
    if (!directory) return WriteOutcome::kFailed;
    std::vector<std::string> host_sources;
    for (const std::string& source : sources) {
      std::optional<std::string> host_source = HostPath(source);
      // The sources are resolved before ReplaceSafely starts, so a missing one ends the call with
      // the target untouched.
      if (!host_source) return WriteOutcome::kSourceUnreadable;
      host_sources.push_back(*host_source);
    }
    return ReplaceSafely(*directory, host_name, host_sources);
  }

 private:
  // The last component of an existing path in its long form, UTF-8; "" for
  // a root.
  static std::string LongName(const std::wstring& path) {
    WIN32_FIND_DATAW entry{};
    std::wstring trimmed = path;
    // FindFirstFileW fails on a path that ends in a backslash. "C:\DATA\" is searched as
    // "C:\DATA", while "C:\" shrinks to "C:" and gives an empty name.
    while (!trimmed.empty() && (trimmed.back() == L'\\' || trimmed.back() == L'/'))
      trimmed.pop_back();
    if (trimmed.empty() || trimmed.back() == L':') return "";
    HANDLE search = FindFirstFileW(trimmed.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return "";
    FindClose(search);
    return WideToUtf8(entry.cFileName);
  }
  static std::wstring FullPath(const std::wstring& path) {
    // The first call returns the size with the terminator, the second the length without it. For
    // "C:\A" that is 5 and then 4, and the resize drops the spare NUL.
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
    if (length == 0) return path;
    std::wstring short_form(length, L'\0');
    length = GetShortPathNameW(path.c_str(), short_form.data(), length);
    if (length == 0) return path;
    short_form.resize(length);
    return short_form;
  }

  // Keep, PutBack, RemoveKept and LeftOverKept go through this one object for the life of the file
  // system; AnotherRunKeeps and LeftBehindIn read the directory without it.
  KeptWin32Files kept_;
};

}  // namespace

std::unique_ptr<FileSystem> OpenHostFileSystem() { return std::make_unique<HostFileSystem>(); }

}  // namespace taviko
