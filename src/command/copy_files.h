#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_names.h"

namespace taviko {

// What a full DOS path names.
struct FileEntry {
  enum class Kind { kNone, kFile, kDirectory, kOther };  // kOther: a device, pipe, ...
  Kind kind = Kind::kNone;
  std::string host_name;  // its last component on the host
  std::string identity;   // equal for two paths that reach the same file
  bool read_only = false;
  bool hidden = false;  // its host name starts with a dot
};

enum class WriteOutcome {
  kDone,
  kSourceUnreadable,  // a source could not be opened or read
  kNoSpace,           // the disk is full or the file size limit was reached
  kAccessDenied,      // the directory or the target may not be written
  kFailed,            // any other failure; the target is as it was
};

// The file services COPY works with: the DOS view of names, shared with the
// rotator, and the safe writing of a target.
class CopyFiles {
 public:
  virtual ~CopyFiles() = default;

  // The full DOS path of a written name (drive, current directory, 8.3
  // rules). Raises RunError as NormaliseFileName does.
  virtual NormalisedName FullPath(std::string_view written) = 0;
  // The DOS names of the ordinary files that match a full path whose last
  // component may hold * and ?, in directory order.
  virtual std::vector<std::string> Matches(const std::string& full_path) = 0;
  virtual FileEntry Look(const std::string& full_path) = 0;
  // Makes the file `host_name` in the directory `full_directory` hold the
  // bytes of the sources (full DOS paths) one after another. The target is
  // replaced only when the whole new content is written and flushed;
  // whatever fails, it is left as it was. The sources are only read.
  virtual WriteOutcome Write(const std::string& full_directory, const std::string& host_name,
                             const std::vector<std::string>& sources) = 0;
};

// The host's files through the DOS view.
std::unique_ptr<CopyFiles> OpenHostCopyFiles();

}  // namespace taviko
