#pragma once

// A scratch directory tree on the host for platform tests, removed at the
// end of the test.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace taviko {

class TempTree {
 public:
  TempTree() {
    // A valid 8.3 name, so that the DOS view sees it as itself whatever
    // else comes and goes in /tmp.
    char pattern[] = "/tmp/TTXXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  // Creates a file (and the directories above it) with `content` and mode.
  void File(const std::string& relative, const std::string& content = "x", mode_t mode = 0644) {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    std::ofstream(Path(relative), std::ios::binary) << content;
    EXPECT_EQ(chmod(Path(relative).c_str(), mode), 0);
  }
  void Directory(const std::string& relative) {
    std::filesystem::create_directories(Path(relative));
  }
  bool Exists(const std::string& relative) const {
    struct stat status {};
    return lstat(Path(relative).c_str(), &status) == 0;
  }

 private:
  std::string root_;
};

}  // namespace taviko
