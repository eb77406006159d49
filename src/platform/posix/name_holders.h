#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/support.h"

namespace taviko {

// Which host names of one host directory hold, now, the names of the files
// kept aside there (KeptHostFiles), asked of the host afresh: other
// programs, the run's interpreters among them, may have changed it. A name
// is held by any host name of the same DOS name: for a name with a plain
// 8.3 form, any letter-case spelling of that form; for any other name, the
// same bytes without regard to case (FoldName). Kept files and temporary
// files of a replacement hold no name.
//
// It costs what the names asked about cost, not what the directory holds:
// their spellings are asked of the host one by one where all of them cost
// less than one read of the directory (judged from its size on the host,
// as the DOS view judges it); otherwise the directory is read once and
// only the host names that hold one of those names are kept.
class NameHolders {
 public:
  // `originals`: the host names of the files kept in `host_directory`,
  // about which the questions come.
  NameHolders(std::string host_directory, const std::vector<std::string>& originals);
  NameHolders(const NameHolders&) = delete;
  NameHolders& operator=(const NameHolders&) = delete;

  struct Holder {
    std::string host_name;
    // What the name itself is, as lstat tells it (S_IFREG, S_IFLNK, ...; a
    // link is never followed); 0 when it could not be told.
    unsigned type = 0;
    bool file() const;  // a regular file
  };
  // What holds the name of `original` (a host name) now; nullopt when
  // nothing does, also when the directory cannot be read.
  std::optional<Holder> HolderOf(const std::string& original);
  // This program has put `original` back under its name.
  void PutBack(const std::string& original);

 private:
  enum class Probe { kAbsent, kPresent, kUnknown };
  Probe ProbeName(const std::string& host_name);
  std::optional<Holder> ByProbes(const std::string& original);
  void ReadHolders();
  unsigned TypeOf(const std::string& host_name, unsigned char type);

  std::string path_;
  UniqueFd fd_;
  bool probing_ = false;
  // Read once: the names asked about (by their keys) and what holds them.
  std::set<std::string> keys_;
  std::map<std::string, Holder> holders_;
  bool read_ = false;
};

// What a name of that type is, in words: "a regular file", "a symbolic
// link", "a FIFO", "a device", "a directory", "a socket", or "something
// that cannot be told" (type 0).
std::string TypeWords(unsigned type);

// The number of host names that hold the same DOS name as `host_name` (its
// spellings), at most `limit` + 1.
std::size_t SpellingCount(const std::string& host_name, std::size_t limit);

}  // namespace taviko
