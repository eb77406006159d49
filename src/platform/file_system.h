#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace taviko {

// An open file or device, read from its start. Failures raise RunError.
class ReadStream {
 public:
  virtual ~ReadStream() = default;
  // Reads up to `size` bytes; 0 means the physical end of the data.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // Releases the file or device. Raises on a refusal by the system.
  virtual void Close() = 0;
  // Devices (keyboard, serial ports) deliver a line at a time: nothing is
  // looked at behind a carriage return.
  virtual bool IsDevice() const { return false; }
};

// What a full path names.
struct FileEntry {
  enum class Kind { kNone, kFile, kDirectory, kOther };  // kOther: a device, pipe, ...
  Kind kind = Kind::kNone;
  std::string host_name;  // its last component on the host
  std::string identity;   // equal for two paths that reach the same file
  bool read_only = false;
  bool hidden = false;  // never written over: a dot file on POSIX, hidden or system on Windows
};

// How writing a copy ended.
enum class WriteOutcome {
  kDone,
  kSourceUnreadable,  // a source could not be opened or read
  kNoSpace,           // the disk is full or the file size limit was reached
  kAccessDenied,      // the directory or the target may not be written
  kFailed,            // any other failure; the target is as it was
};

// The DOS view of files: drive letters, full paths of the form
// "C:\DIR\NAME.EXT" (backslashes or slashes), upper-case 8.3 names.
// Every failure raises RunError.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a full path for reading only; never creates it. Raises
  // kFileNotFound, kPathNotFound, kPathFileAccessError, kTooManyFiles, ...
  virtual std::unique_ptr<ReadStream> OpenForReading(const std::string& full_path) = 0;
  // The current drive's letter, upper case.
  virtual char CurrentDrive() = 0;
  virtual bool DriveExists(char letter) = 0;
  // The current directory of a drive without drive and leading backslash
  // ("GAMES\ART", or "" at the root). Raises kDeviceUnavailable.
  virtual std::string CurrentDirectory(char letter) = 0;
  // The names (last components, 8.3 form) of the ordinary files that match
  // a full path whose last component may hold * and ?, in directory order.
  // Empty when nothing matches or the directory does not exist.
  virtual std::vector<std::string> FindFiles(const std::string& full_path) = 0;
  // Deletes one file. Raises kPathFileAccessError on an access denial (a
  // read-only file), kFileNotFound for any other reason.
  virtual void Delete(const std::string& full_path) = 0;
  // The host path that a full path names, if it exists.
  virtual std::optional<std::string> HostPath(const std::string& full_path) = 0;
  // What a full path without wildcards names: kind kNone when it names
  // nothing (also a path that cannot name anything). Never raises.
  virtual FileEntry Look(const std::string& full_path) = 0;
  // Makes the file `host_name` (a name on the host, as Look gives it for an
  // existing file) in the directory `full_directory` hold the bytes of the
  // files `sources` (full paths) one after another. The target is replaced
  // only when the whole new content is written and flushed; whatever fails,
  // it is left as it was. A target that exists, or that appears while the
  // copy is written, is replaced, unless it is read-only or no file; the
  // sources are only read. Never raises.
  virtual WriteOutcome WriteCopy(const std::string& full_directory, const std::string& host_name,
                                 const std::vector<std::string>& sources) = 0;
  // Adds to `environment` (the strings a process the run starts is given)
  // what lets that process find the files this view has resolved without
  // reading their directories again, in place of any such string already
  // there. Does nothing where there is nothing to hand over. Never raises.
  virtual void HandOverTo(std::vector<std::string>& environment) { (void)environment; }
};

// The host file system: on POSIX seen through the DOS view that the
// environment sets up, on Windows the native files with their short names.
std::unique_ptr<FileSystem> OpenHostFileSystem();

}  // namespace taviko
