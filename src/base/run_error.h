#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace taviko {

// The kinds of error the program raises. The numbers are the classic error
// codes, shown by the fatal error message.
enum class ErrorKind {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kStringTooLong = 15,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kAdvancedFeature = 73,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The message text of an error kind, e.g. "File not found".
const char* ErrorMessage(ErrorKind kind);

// What the host said about a failed file operation, where that tells more
// than the kind: a file server out of reach or without its quorum, a read
// or write error of the disk or server, a file the server no longer knows,
// a file in use that the server will not let go.
enum class HostCause { kNone, kNotConnected, kIoError, kStale, kBusy };

// The cause in plain words ("the file server cannot be reached (not
// connected)"); empty for kNone.
std::string_view HostCauseText(HostCause cause);

// An error raised by any operation of the program. `where` names the
// operation that failed; it is shown only by the fatal error path.
class RunError : public std::runtime_error {
 public:
  RunError(ErrorKind kind, const std::string& where, HostCause cause = HostCause::kNone);
  ErrorKind kind() const { return kind_; }
  const std::string& where() const { return where_; }
  // What the host said, when it said more than the kind (kNone otherwise).
  HostCause cause() const { return cause_; }

 private:
  ErrorKind kind_;
  std::string where_;
  HostCause cause_;
};

// Raises RunError(kind, where). (A view, so that a call with a fixed text
// puts no string together where it is made.)
[[noreturn]] void Raise(ErrorKind kind, std::string_view where);
// The same with the host's cause.
[[noreturn]] void Raise(ErrorKind kind, std::string_view where, HostCause cause);

}  // namespace taviko
