/*
 * Serves files straight from the host through open, read and close. OpenForReading wraps the
 * descriptor in a HostFile, which owns it from then on and closes it in Close or, failing that, in
 * its destructor. Searches find nothing, deletion reports kFileNotFound, and C is the one drive,
 * with an empty current directory.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_system.h"
#include "run/run_error.h"

namespace taviko {
namespace {

// Placeholder until the DOS view of the host file system lands: paths are
// host paths.
class HostFile final : public ReadStream {
 public:
  explicit HostFile(int fd) : fd_(fd) {}
  ~HostFile() override {
    if (fd_ >= 0) close(fd_);
  }
  std::size_t Read(char* buffer, std::size_t size) override {
    ssize_t n = read(fd_, buffer, size);
    if (n < 0) Raise(ErrorKind::kDeviceIoError, "read");
    return static_cast<std::size_t>(n);
  }
  void Close() override {
    int fd = fd_;
    // Cleared before close is called: when close fails and raises, the destructor must not close
    // the same number again, which another open may hold by then.
    fd_ = -1;
    if (close(fd) != 0) Raise(ErrorKind::kDeviceIoError, "close");
  }

 private:
  int fd_;
};

class HostFileSystem final : public FileSystem {
 public:
  std::unique_ptr<ReadStream> OpenForReading(const std::string& full_path) override {
    int fd = open(full_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Raise(ErrorKind::kFileNotFound, "open");
    return std::make_unique<HostFile>(fd);
  }
  char CurrentDrive() override { return 'C'; }
  bool DriveExists(char letter) override { return letter == 'C'; }
  std::string CurrentDirectory(char) override { return ""; }
  std::vector<std::string> FindFiles(const std::string&) override { return {}; }
  void Delete(const std::string&) override { Raise(ErrorKind::kFileNotFound, "delete"); }
  std::optional<std::string> HostPath(const std::string& full_path) override { return full_path; }
};

}  // namespace

std::unique_ptr<FileSystem> OpenHostFileSystem() { return std::make_unique<HostFileSystem>(); }

}  // namespace taviko
