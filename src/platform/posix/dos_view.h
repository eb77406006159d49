#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/host_directory.h"

namespace taviko {

// One directory entry as the DOS view shows it.
struct DosEntry {
  std::string dos_name;   // 8.3 form, upper case: "LOGO.GIF", "DOCUME~1"
  std::string host_name;  // the name on the host: "Documents"
  std::string host_path;  // the full host path: "/home/user/Documents"
  bool is_directory = false;
  bool hidden = false;     // host name starts with a dot
  bool system = false;     // neither a regular file nor a directory
  bool read_only = false;  // a regular file with no write permission bit
  bool gone = false;       // it went away between the listing and the look at it
  // A symbolic link; the attributes above are those of what it leads to
  // (system when it leads nowhere).
  bool link = false;
  // Which file it is (a symbolic link that leads nowhere: the link), where
  // the host was asked; both 0 for a drive's root.
  dev_t device = 0;
  ino_t inode = 0;
};

// Where a file named by a DOS path is (or would be) on the host.
struct DosTarget {
  std::string host_directory;  // host path of the directory the name is in
  // The host name of the existing entry, or the name a new file gets (the
  // DOS name as written, so that it is seen as itself). Empty when the last
  // component cannot be the name of a new file (a wildcard, a name that is
  // not a valid 8.3 name).
  std::string host_name;
  bool exists = false;
  std::string HostPath() const;  // host_directory + "/" + host_name
};

// One drive of a DOS view: its letter and the real path of its host root.
struct DosDrive {
  char letter;
  std::string host_root;
};

// The drives a TAVIKO_DRIVES setting names (nullopt or empty: C: is /), in
// the setting's order, each root as its real path. A letter whose host
// directory does not exist or cannot be reached is left out; nothing else
// can fail.
std::vector<DosDrive> DrivesOfSetting(std::optional<std::string_view> drive_setting);

// The host file system seen the way DOS sees it: drive letters mapped to
// host directories (TAVIKO_DRIVES="C=/srv/bbs;D=/mnt/art", else C: is /),
// every host name seen through its 8.3 form, names matched without regard
// to case. Shared by taviko and taviko-command so both reach the same files.
//
// The view reads each host directory at most once and keeps what it read
// (copies of a view share it); see HostDirectory. The changes this process
// makes are told to it with NoteCreated and NoteRemoved; changes made by
// others after it has looked are not seen.
//
// Paths given to it are DOS paths: "C:\ART\LOGO.GIF" (slashes or
// backslashes), and also "C:LOGO.GIF", "\ART\LOGO.GIF" and "LOGO.GIF",
// taken from the current drive and directory as DOS takes them. Empty
// components and "." are skipped, ".." goes up (never above the root); a
// path starting with two separators names nothing.
class DosView {
 public:
  // A view without drives; FromSetting and FromEnvironment give real ones.
  DosView();
  // The drive map from TAVIKO_DRIVES and the process's working directory.
  static DosView FromEnvironment();
  // The drive map from a setting (nullopt or empty: C: is /) and a working
  // directory. The current drive is the one whose root holds the working
  // directory (the deepest root if several do), its current directory the
  // working directory in DOS form; C: at its root when no drive holds it.
  // A working directory that does not exist, or that the view cannot see,
  // leaves the current drive without a current directory. Letters whose
  // host directory does not exist are not drives.
  static DosView FromSetting(std::optional<std::string_view> drive_setting,
                             const std::string& working_directory);

  char CurrentDrive() const { return current_drive_; }
  bool DriveExists(char letter) const;
  // The current directory of a drive in DOS form without drive and leading
  // backslash ("HOME\USER\DOCUME~1"; "" at the root). nullopt when the drive
  // does not exist or the current directory cannot be had.
  std::optional<std::string> CurrentDirectory(char letter) const;
  // Why the current directory cannot be had, as the host said (an errno
  // value); 0 when it can, or when the host said nothing.
  int CurrentDirectoryError() const { return current_directory_error_; }
  // The host path of the existing file or directory that a DOS path names;
  // nullopt when any component does not exist.
  std::optional<std::string> HostPath(std::string_view path) const;
  // The entry that a DOS path names (the root of a drive is a directory
  // entry with empty names); nullopt when it does not exist.
  std::optional<DosEntry> Find(std::string_view path) const;
  // The entries of the directory that a DOS path names, in listing order:
  // sorted by their 8.3 names, so the same on every run ("." and ".." left
  // out). Aliases are numbered in the bytewise order of the host names.
  // nullopt when the directory does not exist or cannot be read.
  std::optional<std::vector<DosEntry>> List(std::string_view directory) const;
  // The entries of the directory that a DOS path names whose 8.3 names
  // match a search pattern (MatchesDosPattern), in listing order, as List
  // would give them; only the matches are looked at on the host. nullopt
  // when the directory does not exist or cannot be read.
  std::optional<std::vector<DosEntry>> Matching(std::string_view directory,
                                                std::string_view pattern) const;
  // Why the directory that a DOS path's last component is in could not be
  // read, as the host said (an errno value: ENOTCONN for a file server out
  // of reach); 0 when it could, or when that directory is not reached.
  int ReadError(std::string_view path) const;
  // Where the file a DOS path names is or would be created; nullopt when
  // the directory it is in does not exist.
  std::optional<DosTarget> Target(std::string_view path) const;

  // This process has created (or replaced) or removed the host file at
  // `host_path` (a path this view gave out, or the HostPath of a target).
  void NoteCreated(const std::string& host_path) const;
  void NoteRemoved(const std::string& host_path) const;
  // Lets go of what was read of a host directory (and of the same
  // directory reached by other paths), so that the next question about it
  // sees what other programs have changed meanwhile.
  void Forget(const std::string& host_directory) const;
  // Closes the directories the view holds open (at most two at any time,
  // and one more for a moment while a directory is read); they are opened
  // again when needed. Never fails.
  void ReleaseHandles() const;
  // The aliases (8.3 forms with a ~) this view has resolved, as they stand
  // now, in the form of kHandedAliasesName's value (empty when there are
  // none): the processes a run starts take them over instead of reading and
  // numbering those directories again. Each comes with its directory's
  // identity and change time as they were when the view first opened it;
  // a directory that has changed since (by anyone) hands over nothing.
  std::string HandOver() const;
  // Takes over the aliases that the process which started this one handed
  // over (HandOver). They are the caller's input, so one is used only while
  // it cannot have become wrong: its directory is the one this process
  // reached itself, by device, inode and change time unchanged since the
  // alias was made, the alias fits the name it is given (MayBeAliasOf),
  // that name is still the same file (device and inode), and this process
  // has changed nothing in the directory. Otherwise the directory is read
  // as always. Entries that are not well formed are ignored.
  void TakeOver(std::string_view handed) const;
  // How many times a host directory's names have been read (for tests).
  int DirectoryReads() const;

 private:
  class Cache;
  using Drive = DosDrive;
  struct Resolved {
    std::string host_directory;  // the host path of all but the last component
    std::string last;            // the last component, "" for the root
  };
  const Drive* DriveOf(char letter) const;
  std::optional<Resolved> ResolveParent(std::string_view path) const;
  std::optional<DosEntry> FindWithin(const Resolved& resolved, bool with_attributes) const;
  std::optional<HostDirectory::Entry> FindForm(const std::string& host_directory,
                                               const std::string& form) const;
  std::optional<std::string> DosFormBelow(const std::string& root, const std::string& host_path,
                                          int& error) const;

  std::vector<Drive> drives_;
  char current_drive_ = 'C';
  // DOS form; nullopt when the working directory cannot be had or seen.
  std::optional<std::string> current_directory_ = "";
  int current_directory_error_ = 0;
  std::shared_ptr<Cache> cache_;
};

// The host file system seen through a given DOS view.
std::unique_ptr<FileSystem> OpenHostFileSystem(DosView view);

}  // namespace taviko
