#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace taviko {

// An in-memory DOS file system for tests. Files are keyed by their full
// path in upper case with backslashes ("C:\GAMES\TAVIKO.CFG"); directories
// exist where files are below them. Listing order is insertion order; the
// search matches names as the DOS directory search does.
class MemoryFileSystem final : public FileSystem {
 public:
  struct File {
    std::string content;
    bool read_only = false;
    bool hidden = false;
    bool system = false;
  };

  // Drive C, current directory `current_directory` ("GAMES", "" for root).
  explicit MemoryFileSystem(std::string current_directory = "");

  void AddFile(const std::string& full_path, std::string content, bool read_only = false,
               bool hidden = false, bool system = false);
  void AddDrive(char letter) { drives_.push_back(letter); }
  bool Exists(const std::string& full_path) const;
  std::vector<std::string> Paths() const;  // every file, in listing order
  const std::vector<std::string>& DeleteLog() const { return delete_log_; }
  int OpenCount() const { return open_count_; }

  std::unique_ptr<ReadStream> OpenForReading(const std::string& full_path) override;
  char CurrentDrive() override { return 'C'; }
  bool DriveExists(char letter) override;
  std::string CurrentDirectory(char letter) override;
  std::vector<std::string> FindFiles(const std::string& full_path) override;
  void Delete(const std::string& full_path) override;
  std::optional<std::string> HostPath(const std::string& full_path) override;

 private:
  std::vector<std::pair<std::string, File>> files_;
  std::vector<char> drives_{'C'};
  std::string current_directory_;
  std::vector<std::string> delete_log_;
  int open_count_ = 0;
};

}  // namespace taviko
