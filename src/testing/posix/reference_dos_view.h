#pragma once

// The DOS view the plain way, for differential tests of the real one: every
// question reads, sorts and names whole directories afresh, from the drive
// root down, and stats every entry. Slow, and simple enough to trust.
// It walks DOS paths (drive, current directory, . and ..) and joins host
// paths with code of its own that repeats the real view's on purpose, so
// that a fault in one is not in both: keep the two apart.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/dos_view.h"

namespace taviko {

class ReferenceDosView {
 public:
  // As DosView::FromSetting, whose drive table it shares (DrivesOfSetting);
  // the current drive and directory it finds its own way.
  static ReferenceDosView FromSetting(std::optional<std::string_view> drive_setting,
                                      const std::string& working_directory);

  std::optional<std::string> CurrentDirectory(char letter) const;
  std::optional<std::string> HostPath(std::string_view path) const;
  std::optional<DosEntry> Find(std::string_view path) const;
  std::optional<std::vector<DosEntry>> List(std::string_view directory) const;
  // List, keeping the entries whose 8.3 names match the pattern.
  std::optional<std::vector<DosEntry>> Matching(std::string_view directory,
                                                std::string_view pattern) const;
  std::optional<DosTarget> Target(std::string_view path) const;

 private:
  using Drive = DosDrive;
  struct Resolved {
    std::string host_directory;
    std::string last;
  };
  // Where a DOS path leads: its drive and its components from the root.
  struct Walked {
    char letter;
    std::vector<std::string> components;
  };
  const Drive* DriveOf(char letter) const;
  std::optional<Walked> Walk(std::string_view path) const;
  std::optional<Resolved> ResolveParent(std::string_view path) const;

  std::vector<Drive> drives_;
  char current_drive_ = 'C';
  std::optional<std::string> current_directory_ = "";
};

}  // namespace taviko
