/*
 * Turns error kinds and host causes into fixed texts and throws the exception that carries them.
 * Both Raise overloads build a RunError, whose constructor looks up the message for its kind and
 * hands it to std::runtime_error, so what() yields that message alone. The place and the host's
 * cause travel beside it as separate fields, for handlers to read through the accessors.
 */
#include "base/run_error.h"

namespace taviko {

const char* ErrorMessage(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kIllegalFunctionCall:
      return "Illegal function call";
    case ErrorKind::kOverflow:
      return "Overflow";
    case ErrorKind::kOutOfMemory:
      return "Out of memory";
    case ErrorKind::kStringTooLong:
      return "String too long";
    case ErrorKind::kBadFileNameOrNumber:
      return "Bad file name or number";
    case ErrorKind::kFileNotFound:
      return "File not found";
    case ErrorKind::kBadFileMode:
      return "Bad file mode";
    case ErrorKind::kFileAlreadyOpen:
      return "File already open";
    case ErrorKind::kDeviceIoError:
      return "Device I/O error";
    case ErrorKind::kInputPastEnd:
      return "Input past end of file";
    case ErrorKind::kBadFileName:
      return "Bad file name";
    case ErrorKind::kTooManyFiles:
      return "Too many files";
    case ErrorKind::kDeviceUnavailable:
      return "Device unavailable";
    case ErrorKind::kPermissionDenied:
      return "Permission denied";
    case ErrorKind::kAdvancedFeature:
      return "Advanced feature unavailable";
    case ErrorKind::kPathFileAccessError:
      return "Path/File access error";
    case ErrorKind::kPathNotFound:
      return "Path not found";
  }
  // Reached only by a value outside the enumerators, such as a cast number. The switch has no
  // default, so a compiler can warn when a new kind lacks its text.
  return "Unprintable error";
}

std::string_view HostCauseText(HostCause cause) {
  switch (cause) {
    case HostCause::kNone:
      return "";
    case HostCause::kNotConnected:
      return "the file server cannot be reached (not connected: a network file system lost "
             "its server or its quorum)";
    case HostCause::kIoError:
      return "the disk or the file server reported an input/output error";
    case HostCause::kStale:
      return "the file server no longer knows the file or directory (a stale file handle)";
    case HostCause::kBusy:
      return "the file is in use (the file server refuses while it is open)";
  }
  return "";
}

RunError::RunError(ErrorKind kind, const std::string& where, HostCause cause)
    : std::runtime_error(ErrorMessage(kind)), kind_(kind), where_(where), cause_(cause) {}

// The view is copied into a string here, so the exception owns its text and can outlive the
// caller's buffer.
void Raise(ErrorKind kind, std::string_view where) { throw RunError(kind, std::string(where)); }

void Raise(ErrorKind kind, std::string_view where, HostCause cause) {
  throw RunError(kind, std::string(where), cause);
}

}  // namespace taviko
