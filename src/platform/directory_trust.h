#pragma once

#include <memory>
#include <optional>
#include <string>

namespace taviko {

// Why a run does not act in a directory, and how to set it right.
struct DirectoryRefusal {
  std::string host_path;                 // the directory as the host names it
  std::string problem;                   // "it is writable by its group bbs"
  std::string fix;                       // "chmod g-w,o-w /srv/bbs, or run it as the account ..."
  std::string runner = "a run as root";  // who the rule is for: "an elevated run"
  bool operator==(const DirectoryRefusal&) const = default;
};

// The line a run and the checker say for a refusal: "a run as root does
// not act in /srv/bbs: it is writable by its group bbs; chmod g-w,o-w ...".
std::string DirectoryRefusalLine(const DirectoryRefusal& refusal);

// Weighs the directories of a run that acts with every right (root on
// POSIX, an elevated token on Windows) by the directory rule
// (WeighDirectory): where someone else may add, remove or rename names,
// any name the run reads, keeps, copies or starts could be swapped under
// it. Where the run has no such rights (and on DOS, which has one user)
// every directory passes.
class DirectoryTrust {
 public:
  virtual ~DirectoryTrust() = default;
  // Whether the run's directories are weighed at all.
  virtual bool Applies() = 0;
  // Weighs the existing host directory `host_path` (absolute) and every
  // directory above it, up to the file system's root: the last
  // `dos_looked_up` of them (the directory itself counted first) are those
  // whose names the DOS view matches, the ones above are walked by the
  // host. Gives the first refusal, from the top down; nullopt when every
  // one passes or the rule does not apply. A directory that cannot be
  // looked at is refused ("it cannot be looked at"). Never raises but for
  // memory.
  virtual std::optional<DirectoryRefusal> Weigh(const std::string& host_path,
                                                int dos_looked_up) = 0;
};

// The host's.
std::unique_ptr<DirectoryTrust> OpenDirectoryTrust();

}  // namespace taviko
