#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace taviko {

inline constexpr std::size_t kMaxPathLength = 129;

struct NormalisedName {
  std::string path;           // "C:\GAMES\TAVIKO.CFG"
  bool has_wildcard = false;  // the last component holds * or ?
};

// Makes a name into a full path by the 8.3 naming rules: trailing blanks and
// NUL bytes ignored; the drive (given or current) and, for a name that does
// not start at the root, that drive's current directory put in front (a name
// starting with two separators gets neither); a-z raised to upper case; "."
// and ".." components resolved; a 9th name character gets a dot in front of
// it; extension characters past the 3rd dropped. Separators stay as written.
// Asks `file_system` only for the current drive, whether a drive exists and
// its current directory. Raises kDeviceUnavailable for an unknown drive or a
// current directory that cannot be had; kBadFileName for a forbidden
// character, a component that begins with a blank or a dot, a second dot, a
// ".." above the root, or a path longer than kMaxPathLength.
NormalisedName NormaliseFileName(std::string_view name, FileSystem& file_system);

// A host file that a name as written means but that its DOS name misses:
// one whose host name is `written_name` (the last component as written) in
// any letter case, reached in DOS names only by its alias.
struct LongNamedFile {
  std::string host_name;  // "welcome1.html"
  std::string dos_name;   // "WELCOM~1.HTM"
};

// Looks for that file among the ordinary files of `dos_directory` (a full
// path ending in a separator). Nothing when there is none, when the name
// is an 8.3 name already, or when the directory cannot be listed. Never
// raises but for memory.
std::optional<LongNamedFile> FindLongNamedFile(const std::string& dos_directory,
                                               std::string_view written_name,
                                               FileSystem& file_system);

// A directory of a path as written that the DOS view reaches only by its
// alias: "/srv/bbs-screens/WELCOME" is seen as C:\SRV\BBS-SCRE.ENS\, which
// does not exist, while the host directory bbs-screens is C:\SRV\BBS-SC~1.
struct LongNamedDirectory {
  std::string host_name;  // "bbs-screens"
  std::string alias;      // "BBS-SC~1"
};

// For a file name as written (`written`, a path with or without drive)
// whose normalised directory `dos_directory` (a full path ending in a
// separator) does not exist: the first directory of it that does not exist
// when that is a host directory whose name, as written, is no 8.3 name.
// Nothing when the written path and its DOS form do not line up component
// for component ("." or ".." in it), or when no such directory is found.
// Never raises but for memory.
std::optional<LongNamedDirectory> FindLongNamedDirectory(const std::string& written,
                                                         const std::string& dos_directory,
                                                         FileSystem& files);

}  // namespace taviko
