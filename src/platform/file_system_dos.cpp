#include <cstdint>
#include <cstring>
#include <string>

#include "base/run_error.h"
#include "base/upper_case.h"
#include "platform/file_system.h"
#include "platform/support_dos.h"

namespace taviko {
namespace {

// DOS error codes.
constexpr std::uint16_t kFileNotFound = 2;
constexpr std::uint16_t kPathNotFound = 3;
constexpr std::uint16_t kTooManyOpenFiles = 4;
constexpr std::uint16_t kAccessDenied = 5;
constexpr std::uint16_t kInvalidDrive = 15;
constexpr std::uint16_t kNotReady = 21;

// Read access, others denied read access (and, as DOS has it, write too).
constexpr std::uint8_t kReadDenyRead = 0x30;
constexpr std::uint16_t kMaxTransfer = 0xFE00;
constexpr int kSharingVersion = 300;

constexpr std::uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolumeLabel = 0x08,
                       kDirectory = 0x10, kArchive = 0x20;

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

// The disk transfer area of a directory search (int 21h AH=4Eh/4Fh).
struct [[gnu::packed]] SearchRecord {
  std::uint8_t reserved[21];
  std::uint8_t attributes;
  std::uint16_t time;
  std::uint16_t date;
  std::uint32_t size;
  char name[13];
};
static_assert(sizeof(SearchRecord) == 43);

// Sets the search record as the disk transfer area while it lives.
class SearchArea {
 public:
  SearchArea() {
    dos::RealModeRegisters registers = dos::Int21(0x2F00);
    saved_ = {static_cast<std::uint16_t>(registers.ebx), registers.es};
    SetArea({dos::OffsetOf(&record), dos::SegmentOf(&record)});
  }
  ~SearchArea() { SetArea(saved_); }
  SearchArea(const SearchArea&) = delete;
  SearchArea& operator=(const SearchArea&) = delete;

  // Find first (with `attributes` beyond the ordinary) and find next.
  bool First(const std::string& path, std::uint8_t attributes) {
    dos::RealModeRegisters registers;
    registers.eax = 0x4E00;
    registers.ecx = attributes;
    dos::PointDsDx(registers, path.c_str());
    return !dos::Int21(registers).Carry();
  }
  bool Next() { return !dos::Int21(0x4F00).Carry(); }

  SearchRecord record{};

 private:
  static void SetArea(dos::FarPointer area) {
    dos::RealModeRegisters registers;
    registers.eax = 0x1A00;
    registers.ds = area.segment;
    registers.edx = area.offset;
    dos::Int21(registers);
  }

  dos::FarPointer saved_;
};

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
    dos::PointDsDx(registers, full_path.c_str());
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
    char directory[64] = {};
    dos::RealModeRegisters registers;
    registers.eax = 0x4700;
    registers.edx = static_cast<std::uint32_t>(letter - 'A' + 1);
    registers.ds = dos::SegmentOf(directory);
    registers.esi = dos::OffsetOf(directory);
    if (dos::Int21(registers).Carry()) Raise(ErrorKind::kDeviceUnavailable, "current directory");
    directory[sizeof directory - 1] = '\0';
    return directory;
  }

  // Ordinary files only: DOS finds read-only and archived files with
  // attributes 0; what else it yields is left out.
  std::vector<std::string> FindFiles(const std::string& full_path) override {
    std::vector<std::string> names;
    if (HasNul(full_path)) return names;
    SearchArea search;
    for (bool found = search.First(full_path, 0); found; found = search.Next()) {
      if ((search.record.attributes & (kHidden | kSystem | kVolumeLabel | kDirectory)) != 0)
        continue;
      search.record.name[sizeof search.record.name - 1] = '\0';
      names.emplace_back(search.record.name);
    }
    return names;
  }

  void Delete(const std::string& full_path) override {
    if (HasNul(full_path)) Raise(ErrorKind::kFileNotFound, "delete");
    dos::RealModeRegisters registers;
    registers.eax = 0x4100;
    dos::PointDsDx(registers, full_path.c_str());
    registers = dos::Int21(registers);
    if (registers.Carry()) {
      Raise(registers.Ax() == kAccessDenied ? ErrorKind::kPathFileAccessError
                                            : ErrorKind::kFileNotFound,
            "delete " + full_path);
    }
  }

  // Deletion without keeping: a kept file is never made here.
  std::optional<KeptFile> Keep(const std::string& full_path) override {
    Delete(full_path);
    return std::nullopt;
  }
  PutBackOutcome PutBack(const KeptFile&) override { return PutBackOutcome::kGone; }
  void RemoveKept(const KeptFile&) override {}
  std::vector<KeptFile> LeftOverKept(const std::string&) override { return {}; }

  // The full path itself, when a file of any kind but a directory has it.
  std::optional<std::string> HostPath(const std::string& full_path) override {
    if (HasNul(full_path)) return std::nullopt;
    SearchArea search;
    if (!search.First(full_path, kReadOnly | kHidden | kSystem | kArchive)) return std::nullopt;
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
      if (!search.First(path, kReadOnly | kHidden | kSystem | kDirectory | kArchive)) return entry;
      std::uint8_t attributes = search.record.attributes;
      search.record.name[sizeof search.record.name - 1] = '\0';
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
};

}  // namespace

std::unique_ptr<FileSystem> OpenHostFileSystem() { return std::make_unique<DosFileSystem>(); }

}  // namespace taviko
