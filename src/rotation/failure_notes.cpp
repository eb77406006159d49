/*
 * Words the failure lines: a reason for the error and a label for the slot or file it struck. A
 * raised error is asked for the host's cause first, and its kind chooses the text only when there
 * is none.
 */
#include "rotation/failure_notes.h"

#include "base/text.h"

namespace taviko {

std::string_view PlainReason(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kFileNotFound:
      return "file not found";
    case ErrorKind::kPathNotFound:
      return "path not found";
    case ErrorKind::kBadFileName:
      return "the name breaks the DOS name rules (8.3 names, no forbidden characters)";
    case ErrorKind::kDeviceUnavailable:
      return "no such drive, or its current directory cannot be had";
    case ErrorKind::kPathFileAccessError:
      return "access denied (a read-only file, a directory or a file in use)";
    case ErrorKind::kStringTooLong:
      return "the text would be longer than 32767 bytes";
    case ErrorKind::kOutOfMemory:
      return "out of memory";
    case ErrorKind::kDeviceIoError:
      return "the device or file system reported an error";
    // Kinds without wording of their own here fall back on the general message.
    default:
      return ErrorMessage(kind);
  }
}

std::string_view PlainReason(const RunError& error) {
  if (error.cause() != HostCause::kNone) return HostCauseText(error.cause());
  return PlainReason(error.kind());
}

std::string SlotName(int slot_number) { return JoinParts({"slot ", std::to_string(slot_number)}); }

std::string LiveFileLabel(const RotationSlot& slot, int slot_number) {
  // The name is empty until the naming step has succeeded, so a label taken earlier shows the slot
  // number instead.
  if (!slot.target_name.empty()) return slot.target_name;
  return JoinParts({"the live file of ", SlotName(slot_number)});
}

}  // namespace taviko
