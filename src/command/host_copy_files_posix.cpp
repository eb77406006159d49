/*
 * Serves COPY's file requests on POSIX by mapping full DOS paths to host paths and then using stat
 * or ReplaceFile on the result. Normalising, searching and mapping all go through one FileSystem
 * that shares this class's DosView, so they agree on names. After a successful write the view is
 * told of the new file.
 */
#include <sys/stat.h>

#include "command/copy_files.h"
#include "command/safe_replace.h"
#include "platform/dos_view_posix.h"
#include "platform/file_system.h"

namespace taviko {
namespace {

// Trailing slashes are ignored: for "/srv/art/", end is 7 and slash is 4, giving "art". Without a
// slash, end - npos wraps to end + 1, the full length. The result is never empty, so Look may call
// front() on it.
std::string HostLastComponent(const std::string& host_path) {
  std::size_t end = host_path.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  std::size_t slash = host_path.rfind('/', end);
  return host_path.substr(slash == std::string::npos ? 0 : slash + 1, end - slash);
}

// The host's files as the DOS view shows them, the same view the rotator
// deletes through.
class HostCopyFiles final : public CopyFiles {
 public:
  // The file system shares the view, and so what the view has read.
  HostCopyFiles() : view_(DosView::FromEnvironment()), file_system_(OpenHostFileSystem(view_)) {}

  NormalisedName FullPath(std::string_view written) override {
    return NormaliseFileName(written, *file_system_);
  }

  std::vector<std::string> Matches(const std::string& full_path) override {
    return file_system_->FindFiles(full_path);
  }

  FileEntry Look(const std::string& full_path) override {
    FileEntry entry;
    std::optional<std::string> host_path = file_system_->HostPath(full_path);
    struct stat status {};
    // A path that cannot be mapped and a failed stat both come back as kNone.
    if (!host_path || stat(host_path->c_str(), &status) != 0) return entry;
    entry.host_name = HostLastComponent(*host_path);
    entry.hidden = entry.host_name.front() == '.';
    // Inode numbers repeat across devices, so both parts are needed. Hard links to one file
    // compare equal.
    entry.identity = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    if (S_ISDIR(status.st_mode)) {
      entry.kind = FileEntry::Kind::kDirectory;
    } else if (S_ISREG(status.st_mode)) {
      entry.kind = FileEntry::Kind::kFile;
      // Read-only means that nobody has a write bit: mode 0444 is, 0464 is not.
      entry.read_only = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    } else {
      entry.kind = FileEntry::Kind::kOther;
    }
    return entry;
  }

  WriteOutcome Write(const std::string& full_directory, const std::string& host_name,
                     const std::vector<std::string>& sources) override {
    std::optional<std::string> directory = file_system_->HostPath(full_directory);
    if (!directory) return WriteOutcome::kFailed;
    // All sources are mapped before the replacement starts, so a source without a host path leaves
    // the target untouched.
    std::vector<std::string> host_sources;
    for (const std::string& source : sources) {
      std::optional<std::string> host_source = file_system_->HostPath(source);
      if (!host_source) return WriteOutcome::kSourceUnreadable;
      host_sources.push_back(*host_source);
    }
    WriteOutcome outcome = ReplaceFile(*directory, host_name, host_sources);
    if (outcome == WriteOutcome::kDone) view_.NoteCreated(*directory + "/" + host_name);
    return outcome;
  }

 private:
  // Must stay declared before file_system_: members are initialised in this order, and the file
  // system is opened from the view.
  DosView view_;
  std::unique_ptr<FileSystem> file_system_;
};

}  // namespace

std::unique_ptr<CopyFiles> OpenHostCopyFiles() { return std::make_unique<HostCopyFiles>(); }

}  // namespace taviko
