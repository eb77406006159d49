#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace taviko {

// An in-memory DOS file system for tests. Files are keyed by their full
// path in upper case with backslashes ("C:\GAMES\TAVIKO.CFG") and keep the
// letter case of their last component as written for their host name;
// directories exist where they were added or files are below them. Listing
// order is insertion order; the search matches names as the DOS directory
// search does. Copies are written at once and recorded.
class MemoryFileSystem final : public FileSystem {
 public:
  struct File {
    std::string content;
    bool read_only = false;
    bool hidden = false;
    bool system = false;
    std::string host_name;
    std::optional<FileOwnership> ownership;  // what its open stream tells
  };
  // One call of WriteCopy, as it was made.
  struct Write {
    std::string full_directory;
    std::string host_name;
    std::vector<std::string> sources;
    bool operator==(const Write&) const = default;
  };

  // Drive C, current directory `current_directory` ("GAMES", "" for root).
  explicit MemoryFileSystem(std::string current_directory = "");

  void AddFile(const std::string& full_path, std::string content, bool read_only = false,
               bool hidden = false, bool system = false);
  void AddDirectory(const std::string& full_path);
  // Who owns an added file, as its open streams tell it.
  void SetOwnership(const std::string& full_path, FileOwnership ownership);
  void AddDrive(char letter) { drives_.push_back(letter); }
  bool Exists(const std::string& full_path) const;
  // The file at a full path; nullptr when there is none.
  const File* Find(const std::string& full_path) const;
  // What the next copies give back; with anything but kDone they change
  // nothing.
  void SetWriteOutcome(WriteOutcome outcome) { write_outcome_ = outcome; }
  const std::vector<Write>& WriteLog() const { return write_log_; }
  std::vector<std::string> Paths() const;  // every file, in listing order
  // Every deletion, a Keep included.
  const std::vector<std::string>& DeleteLog() const { return delete_log_; }
  // A kept file that a killed program left: no program holds it.
  void AddLeftOverKept(const std::string& full_path, std::string content);
  // The full paths that files are kept from, held or not, in keeping order.
  std::vector<std::string> KeptPaths() const;
  // Keep refuses to move this file aside (kNotMoved, saying `why`).
  void RefuseKeep(const std::string& full_path, std::string why);
  // What AnotherRunKeeps answers for every kept file.
  void SetAnotherRunKeeps(bool keeps) { another_run_keeps_ = keeps; }
  bool AnotherRunKeeps(const KeptFile&) override { return another_run_keeps_; }
  // With true, every PutBack fails (kFailed) and changes nothing.
  void SetPutBackFails(bool fails) { put_back_fails_ = fails; }
  int OpenCount() const { return open_count_; }

  std::unique_ptr<ReadStream> OpenForReading(const std::string& full_path) override;
  char CurrentDrive() override { return 'C'; }
  bool DriveExists(char letter) override;
  std::string CurrentDirectory(char letter) override;
  std::vector<std::string> FindFiles(const std::string& full_path) override;
  void Delete(const std::string& full_path) override;
  KeepResult Keep(const std::string& full_path) override;
  PutBackResult PutBack(const KeptFile& kept) override;
  void RemoveKept(const KeptFile& kept) override;
  std::vector<KeptFile> LeftOverKept(const std::string& full_path) override;
  std::optional<std::string> HostPath(const std::string& full_path) override;
  FileEntry Look(const std::string& full_path) override;
  WriteOutcome WriteCopy(const std::string& full_directory, const std::string& host_name,
                         const std::vector<std::string>& sources) override;

 private:
  File* FindFile(const std::string& key);
  bool IsDirectory(const std::string& key) const;

  struct Kept {
    KeptFile kept;  // full_path in canonical form
    File file;
    bool held = false;
  };
  std::vector<Kept>::iterator FindKept(const KeptFile& kept);

  std::vector<std::pair<std::string, File>> files_;
  std::vector<Kept> kept_;
  bool put_back_fails_ = false;
  bool another_run_keeps_ = false;
  std::map<std::string, std::string> keep_refused_;  // canonical path -> why
  std::vector<std::string> directories_;
  std::vector<Write> write_log_;
  WriteOutcome write_outcome_ = WriteOutcome::kDone;
  std::vector<char> drives_{'C'};
  std::string current_directory_;
  std::vector<std::string> delete_log_;
  int open_count_ = 0;
};

}  // namespace taviko
