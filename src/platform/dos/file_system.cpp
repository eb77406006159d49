#include "platform/file_system.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/run_error.h"
#include "base/upper_case.h"
#include "platform/dos/kept_files.h"
#include "platform/dos/support.h"

namespace taviko {
namespace {

using dos::kAccessDenied, dos::kFileNotFound, dos::kInvalidDrive, dos::kNotReady,
    dos::kPathNotFound, dos::kTooManyOpenFiles;
using dos::kArchive, dos::kDirectory, dos::kHidden, dos::kReadOnly, dos::kSystem, dos::kVolumeLabel;

// Read access, others denied read access (and, as DOS has it, write too).
constexpr std::uint8_t kReadDenyRead = 0x30;
constexpr std::uint16_t kMaxTransfer = 0xFE00;
constexpr int kSharingVersion = 300;

ErrorKind OpenErrorKind(std::uint16_t error) {
  switch (error) {
    case kFileNotFound:
      return ErrorKind::kFileNotFound;
    case kPathNotFound:
    case kInvalidDrive:
      return ErrorKind::kPathNotFound;
    case kTooManyOpenFiles:
      return ErrorKind::kTooManyFiles;
    case kNotReady:
      return ErrorKind::kDeviceUnavailable;
    default:
      return ErrorKind::kPathFileAccessError;
  }
}

bool HasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

using dos::SearchArea;

// The DOS file services (int 21h). A critical disk error (a drive not
// ready, a write-protected disk) fails the call at once: the program's own
// int 24h handler answers "fail" for the whole run.
class DosFileSystem final : public FileSystem {
 public:
  DosFileSystem() : critical_error_(0x24, dos::FailCriticalErrorHandler()) {}

  std::unique_ptr<ReadStream> OpenForReading(const std::string& full_path) override {
    if (dos::DosVersion() < kSharingVersion) Raise(ErrorKind::kAdvancedFeature, "open");
    if (HasNul(full_path)) Raise(ErrorKind::kBadFileName, "open");
    dos::RealModeRegisters registers;
    registers.eax = 0x3D00 | kReadDenyRead;
    if (!dos::PointDsDx(registers, full_path.c_str()))
      Raise(ErrorKind::kPathNotFound, "open " + full_path);
    registers = dos::Int21(registers);
    if (registers.Carry()) Raise(OpenErrorKind(registers.Ax()), "open " + full_path);
    std::unique_ptr<ReadStream> file = dos::HandleReader(registers.Ax(), kMaxTransfer, false, "");
    // A device name (CON, NUL, COM1) is not a file.
    dos::RealModeRegisters device;
    device.eax = 0x4400;
    device.ebx = registers.Ax();
    device = dos::Int21(device);
    if (!device.Carry() && (device.edx & 0x80) != 0)
      Raise(ErrorKind::kPathFileAccessError, "open " + full_path);
    return file;
  }

  char CurrentDrive() override { return static_cast<char>('A' + (dos::Int21(0x1900).eax & 0xFF)); }

  bool DriveExists(char letter) override {
    letter = RaiseLetter(letter);
    if (letter < 'A' || letter > 'Z') return false;
    dos::RealModeRegisters registers;
    registers.eax = 0x4409;
    registers.ebx = static_cast<std::uint32_t>(letter - 'A' + 1);
    registers = dos::Int21(registers);
    return !registers.Carry() || registers.Ax() != kInvalidDrive;
  }

  std::string CurrentDirectory(char letter) override {
    letter = RaiseLetter(letter);
    if (letter < 'A' || letter > 'Z') Raise(ErrorKind::kDeviceUnavailable, "current directory");
    char directory[64];
    dos::RealModeRegisters registers;
    registers.eax = 0x4700;
    registers.edx = static_cast<std::uint32_t>(letter - 'A' + 1);
    registers.ds = dos::TransferSegment();
    if (dos::Int21(registers).Carry()) Raise(ErrorKind::kDeviceUnavailable, "current directory");
    std::memcpy(directory, dos::TransferBuffer(), sizeof directory);
    directory[sizeof directory - 1] = '\0';
    return directory;
  }

  // Ordinary files only: DOS finds read-only and archived files with
  // attributes 0; what else it yields is left out.
  std::vector<std::string> FindFiles(const std::string& full_path) override {
    std::vector<std::string> names;
    if (HasNul(full_path)) return names;
    SearchArea search;
    for (bool found = search.First(full_path.c_str(), 0); found; found = search.Next()) {
      if ((search.record.attributes & (kHidden | kSystem | kVolumeLabel | kDirectory)) != 0)
        continue;
      names.emplace_back(search.record.name);
    }
    return names;
  }

  void Delete(const std::string& full_path) override {
    if (HasNul(full_path)) Raise(ErrorKind::kFileNotFound, "delete");
    std::uint16_t error = dos::DeleteFile(full_path.c_str());
    if (error != 0) {
      Raise(error == kAccessDenied ? ErrorKind::kPathFileAccessError : ErrorKind::kFileNotFound,
            "delete " + full_path);
    }
  }

  // Kept in the directory's kept subdirectory where that can be had; a
  // file that cannot be kept is left as it is (never deleted outright, so
  // a copy that fails cannot lose it).
  KeepResult Keep(const std::string& full_path) override {
    if (HasNul(full_path)) return {};
    std::optional<KeptFile> kept;
    switch (kept_.Keep(full_path, kept)) {
      case KeptDosFiles::Keeping::kKept:
        return {KeepResult::Kind::kKept, *kept, ""};
      case KeptDosFiles::Keeping::kVanished:
        return {};
      case KeptDosFiles::Keeping::kDenied:
        return {KeepResult::Kind::kDenied, {}, ""};
      case KeptDosFiles::Keeping::kNotKept:
        break;
    }
    return {KeepResult::Kind::kNotMoved, {}, "no kept subdirectory TAVIKO.KPT can be had there"};
  }
  PutBackResult PutBack(const KeptFile& kept) override { return kept_.PutBack(kept); }
  void RemoveKept(const KeptFile& kept) override { kept_.Remove(kept); }
  std::vector<KeptFile> LeftOverKept(const std::string& full_path) override {
    if (HasNul(full_path)) return {};
    return kept_.TakeLeftOvers(full_path);
  }

  // The full path itself, when a file of any kind but a directory has it.
  std::optional<std::string> HostPath(const std::string& full_path) override {
    if (HasNul(full_path)) return std::nullopt;
    SearchArea search;
    if (!search.First(full_path.c_str(), kReadOnly | kHidden | kSystem | kArchive))
      return std::nullopt;
    return full_path;
  }

  // What a directory search shows of the entry; a drive's root is a
  // directory. DOS has no file numbers: the identity is the path in upper
  // case.
  FileEntry Look(const std::string& full_path) override {
    FileEntry entry;
    if (HasNul(full_path) || full_path.find_first_of("*?") != std::string::npos) return entry;
    std::string path = full_path;
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    if (path.size() >= 2 && path.size() <= 3 && path[1] == ':') {
      if (!DriveExists(path[0])) return entry;
      entry.kind = FileEntry::Kind::kDirectory;
    } else {
      SearchArea search;
      if (!search.First(path.c_str(), kReadOnly | kHidden | kSystem | kDirectory | kArchive))
        return entry;
      std::uint8_t attributes = search.record.attributes;
      entry.kind =
          (attributes & kDirectory) != 0 ? FileEntry::Kind::kDirectory : FileEntry::Kind::kFile;
      entry.host_name = search.record.name;
      entry.read_only = entry.kind == FileEntry::Kind::kFile && (attributes & kReadOnly) != 0;
      entry.hidden = (attributes & (kHidden | kSystem)) != 0;
    }
    for (char c : path) entry.identity += c == '/' ? '\\' : RaiseLetter(c);
    return entry;
  }

  // Copies are COMMAND.COM's on DOS (COMSPEC); the program writes none.
  WriteOutcome WriteCopy(const std::string&, const std::string&,
                         const std::vector<std::string>&) override {
    return WriteOutcome::kFailed;
  }

 private:
  dos::RunVector critical_error_;
  KeptDosFiles kept_;
};

}  // namespace

std::unique_ptr<FileSystem> OpenHostFileSystem() { return std::make_unique<DosFileSystem>(); }

}  // namespace taviko
