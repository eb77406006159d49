/*
 * Gives each error kind its fixed message and throws it as an exception. The constructor takes its
 * what() text from the same switch, so a caught error reads as the message of its kind, while the
 * failed operation is kept apart in where().
 */
#include "base/run_error.h"

namespace taviko {

const char* ErrorMessage(ErrorKind kind) {
  // Without a default label, a compiler that warns of unhandled enumerators points out a new kind
  // that has no text.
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
  // Reached only by a value outside the named kinds, such as a cast integer.
  return "Unprintable error";
}

RunError::RunError(ErrorKind kind, const std::string& where)
    : std::runtime_error(ErrorMessage(kind)), kind_(kind), where_(where) {}

// Copies the view, so the error does not depend on the caller's text staying alive.
void Raise(ErrorKind kind, std::string_view where) { throw RunError(kind, std::string(where)); }

}  // namespace taviko
