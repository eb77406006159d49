#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ownership.h"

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
  // Who owns the file that was opened (the open file itself, not a name
  // looked up again); nullopt for a device or a host without owners.
  virtual std::optional<FileOwnership> Ownership() const { return std::nullopt; }
};

// What a full path names.
struct FileEntry {
  enum class Kind { kNone, kFile, kDirectory, kOther };  // kOther: a device, pipe, ...
  Kind kind = Kind::kNone;
  std::string host_name;  // its last component on the host
  std::string identity;   // equal for two paths that reach the same file
  bool read_only = false;
  bool hidden = false;  // never written over: a dot file on POSIX, hidden or system on Windows
  // A symbolic link: `kind` is what it leads to (kOther when nothing), but
  // as a name it is replaced or removed itself, never written through.
  bool link = false;
};

// How writing a copy ended.
enum class WriteOutcome {
  kDone,
  kSourceUnreadable,        // a source could not be opened or read
  kNoSpace,                 // the disk is full or the file size limit was reached
  kAccessDenied,            // the directory or the target may not be written
  kTooManyFiles,            // the process or the system has no file descriptor left
  kNoTemporaryName,         // every name tried for the temporary file was taken
  kCommitFailed,            // the finished copy could not be renamed onto the target, which is
                            // still there as it was
  kCommitFailedTargetGone,  // the same, and the target's name is empty now (a file
                            // system that removes before it renames)
  kFailed,                  // any other failure; the target is as it was
};

// A file that a deletion moved aside instead of removing it: it lies under
// a hidden name in its own directory (no part of the DOS view, like the
// temporary files of a copy) until the run knows whether its name was
// filled again. Its name carries its owner (host, process, time, a random
// part); one left behind by a program that was killed is found by a later
// one once its owner is provably gone (LeftOverKept).
struct KeptFile {
  std::string full_path;    // the DOS full path of the name it was kept from
  std::string hidden_name;  // the name it is kept under, as the host spells it
  bool operator==(const KeptFile&) const = default;
};

// How keeping a file aside ended (FileSystem::Keep).
struct KeepResult {
  enum class Kind {
    kKept,      // moved aside: `kept` says where
    kVanished,  // nothing has the name now (it went since the search)
    kDenied,    // a read-only file or an access denial: not deleted, as DOS refuses it
    kNotMoved,  // it is there but cannot be moved aside (its kept name is taken, it is
                // locked, the move failed): it is left as it is; `why` says why
  };
  Kind kind = Kind::kVanished;
  KeptFile kept;
  std::string why;  // kNotMoved: in words, e.g. "the system refused the move (busy)"
};

// How putting a kept file back ended.
enum class PutBackOutcome {
  kPutBack,      // it has its name again
  kNameTaken,    // its name holds another regular file (the replacement), proved by opening
                 // it: the kept file may go
  kNameBlocked,  // its name holds something that is no replacement (a link, a FIFO, a
                 // device, a directory, the kept file itself): it is still kept
  kGone,         // it is no longer there (another program settled it)
  kFailed,       // the system refused, or what holds the name could not be told: it is
                 // still kept
};

struct PutBackResult {
  PutBackOutcome outcome = PutBackOutcome::kFailed;
  // kNameBlocked and kFailed: what holds the name or what went wrong, in
  // words ("a symbolic link", "a FIFO", "the system refused the move").
  std::string why;
};

// A kept or temporary file that a program left in a directory, as
// taviko-check lists it.
struct LeftBehindFile {
  std::string hidden_name;  // as the host spells it
  bool temporary = false;   // a copy's temporary file, not a kept file
  std::string kept_from;    // a kept file: the DOS full path it was kept from
  std::string owner;        // its owner and its state, in words
  bool owner_gone = false;  // so the next run (or copy) settles or removes it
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
  // Deletes one file (a full path as Delete takes) so that it can still be
  // brought back: moves it under its hidden name (KeptFile), never holding
  // the file itself open while it moves. kVanished, without a change, for a
  // file that is no longer there; kDenied for a read-only file or an access
  // denial (as Delete refuses); kNotMoved, without a change, for a file that
  // is there and cannot be moved aside. Never raises.
  virtual KeepResult Keep(const std::string& full_path) = 0;
  // Moves a kept file back under its name, only while that name is empty
  // as the host has it now (files that other programs made meanwhile, the
  // interpreter's copies among them, are seen); never replaces anything.
  // The name is weighed as a name (a link is a link, never followed): only
  // a regular file there, opened and found to be another file than the
  // kept one, is kNameTaken. Never raises.
  virtual PutBackResult PutBack(const KeptFile& kept) = 0;
  // Removes a kept file for good: its deletion is complete. Never raises;
  // one that cannot be removed stays kept for a later program to settle.
  virtual void RemoveKept(const KeptFile& kept) = 0;
  // The kept files in the directory of a full path (whose last component
  // may hold * and ?) whose owners are provably gone (a program on this
  // host that no longer runs; one on another host, or of an older form,
  // once it is older than the bound) and whose names the path selects; this
  // program takes charge of them from now on. Never raises.
  virtual std::vector<KeptFile> LeftOverKept(const std::string& full_path) = 0;
  // Whether another program that still runs (or may: another host's, not
  // yet past the bound) keeps a file of the same name as `kept` now: it is
  // rotating that name, and says what goes wrong with it itself. Never
  // raises; false when it cannot be told.
  virtual bool AnotherRunKeeps(const KeptFile& kept) {
    (void)kept;
    return false;
  }
  // Every kept and temporary file in the directory of a full path, with its
  // owner; nothing is changed. Never raises.
  virtual std::vector<LeftBehindFile> LeftBehindIn(const std::string& full_path) {
    (void)full_path;
    return {};
  }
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
  // copy is written, is replaced, unless it is read-only, a directory or a
  // device; a symbolic link or a FIFO is replaced as what it is, never
  // written into. A new file takes the permission
  // bits the sources have in common, less the umask. The sources are only
  // read and must be regular files (a pipe or device is kSourceUnreadable,
  // never read). Never raises.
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
