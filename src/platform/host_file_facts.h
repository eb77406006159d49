#pragma once

#include <string>

namespace taviko {

// What the host says about the file or directory at a host path, for a
// report that changes nothing.
struct HostFileFacts {
  bool exists = false;
  bool directory = false;
  bool regular = false;    // an ordinary file
  bool read_only = false;  // an ordinary file that no one may write (no write bit / attribute)
  // An ordinary file the host would start as a program: on POSIX one with
  // the execute permission that is an ELF image or a "#!" script; on
  // Windows a Windows (PE) image, or a .bat or .cmd file.
  bool executable = false;
  // Whether the directory that holds it lets entries be removed and added.
  bool parent_writable = false;
};

// Never fails: a path that cannot be looked at gives facts with exists
// false.
HostFileFacts FactsOfHostPath(const std::string& host_path);

}  // namespace taviko
