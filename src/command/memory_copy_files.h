#pragma once

#include <map>
#include <string>
#include <vector>

#include "command/copy_files.h"

namespace taviko {

// CopyFiles in memory, for tests. Drive C holds directories and files keyed
// by their upper-case full DOS path ("C:\ART\LOGO.GIF"); each file has a
// host name of its own letter case. The current directory is C:\WORK.
// Wildcards match whole names as DOS 8.3 matching would for plain names.
class MemoryCopyFiles final : public CopyFiles {
 public:
  struct Node {
    bool directory = false;
    std::string host_name;
    std::string content;
    bool read_only = false;
  };

  MemoryCopyFiles();
  // `host_path` in host case below drive C: "ART/logo1.gif".
  void AddFile(const std::string& host_path, std::string content, bool read_only = false);
  void AddDirectory(const std::string& host_path);
  // The host name and content at a full DOS path; nullptr when absent.
  const Node* Find(const std::string& full_path) const;
  // What the next writes give back.
  void SetWriteOutcome(WriteOutcome outcome) { outcome_ = outcome; }
  int WriteCount() const { return writes_; }

  NormalisedName FullPath(std::string_view written) override;
  std::vector<std::string> Matches(const std::string& full_path) override;
  FileEntry Look(const std::string& full_path) override;
  WriteOutcome Write(const std::string& full_directory, const std::string& host_name,
                     const std::vector<std::string>& sources) override;

 private:
  std::map<std::string, Node> nodes_;
  std::vector<std::string> order_;  // listing order
  WriteOutcome outcome_ = WriteOutcome::kDone;
  int writes_ = 0;
};

}  // namespace taviko
