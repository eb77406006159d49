#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taviko {

// One directory entry as the DOS view shows it.
struct DosEntry {
  std::string dos_name;   // 8.3 form, upper case: "LOGO.GIF", "DOCUME~1"
  std::string host_name;  // the name on the host: "Documents"
  bool is_directory = false;
  bool hidden = false;     // host name starts with a dot
  bool system = false;     // neither a regular file nor a directory
  bool read_only = false;  // a regular file with no write permission bit
};

// The host file system seen the way DOS sees it: drive letters mapped to
// host directories (TAVIKO_DRIVES="C=/srv/bbs;D=/mnt/art", else C: is /),
// every host name seen through its 8.3 form, names matched without regard
// to case. Shared by taviko and taviko-command so both reach the same files.
class DosView {
 public:
  // The drive map from the environment and the working directory.
  static DosView FromEnvironment();

  char CurrentDrive() const;
  bool DriveExists(char letter) const;
  // The current directory of a drive in DOS form without drive and leading
  // backslash ("HOME\USER\DOCUME~1"; "" at the root). nullopt when the drive
  // does not exist.
  std::optional<std::string> CurrentDirectory(char letter) const;
  // The host path of the existing file or directory that a full DOS path
  // ("C:\ART\LOGO.GIF", slashes or backslashes) names; nullopt when any
  // component does not exist.
  std::optional<std::string> HostPath(std::string_view full_path) const;
  // The entries of the directory that a full DOS path names, in listing
  // order (the same on every run); nullopt when it does not exist.
  std::optional<std::vector<DosEntry>> List(std::string_view full_directory) const;

 private:
  struct Drive {
    char letter;
    std::string host_root;
  };
  std::vector<Drive> drives_;
  char current_drive_ = 'C';
  std::string current_directory_;  // DOS form
};

}  // namespace taviko
