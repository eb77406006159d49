#include "run/config_failure.h"

#include "base/shell_word.h"
#include "base/upper_case.h"
#include "run/config_reader.h"

namespace taviko {
std::string ReadFailureReason(int step, ErrorKind kind, ConfigSource source) {
  if (step == 0 && source == ConfigSource::kKeyboard)
    return "the keyboard cannot be opened (a run from a scheduler or without a terminal has "
           "none; " +
           std::string(ErrorMessage(kind)) + ")";
  if (step == 0 && (source == ConfigSource::kSerialPort1 || source == ConfigSource::kSerialPort2))
    return std::string("the serial port ") +
           (source == ConfigSource::kSerialPort1 ? "COM1:" : "COM2:") +
           " cannot be opened or set up (no such port, its settings refused, or in use; " +
           ErrorMessage(kind) + ")";
  if (step == 0) {
    switch (kind) {
      case ErrorKind::kFileNotFound:
        return "the file does not exist";
      case ErrorKind::kPathNotFound:
        return "the directory it is in does not exist (as DOS names see it: a host directory "
               "whose name is no 8.3 name is reached by its alias, such as DOCUME~1)";
      case ErrorKind::kBadFileName:
        return "the name breaks the DOS name rules or holds a wildcard";
      case ErrorKind::kDeviceUnavailable:
        return "no such drive, or its current directory cannot be had";
      case ErrorKind::kBadFileMode:
        return "SCRN:, CONS: and LPT1: to LPT3: cannot be read";
      case ErrorKind::kAdvancedFeature:
        return "PIPE: is not supported";
      case ErrorKind::kPathFileAccessError:
        return "access denied (a directory, a device, or no permission to read)";
      case ErrorKind::kTooManyFiles:
        return "too many open files";
      default:
        return std::string("the device or file cannot be opened (") + ErrorMessage(kind) + ")";
    }
  }
  if (step > kRecordCount) return std::string("the close is refused (") + ErrorMessage(kind) + ")";
  switch (kind) {
    case ErrorKind::kInputPastEnd: {
      std::string data = source == ConfigSource::kFile ? "the file" : "the data";
      return step == 1 ? data + " holds no record at all"
                       : data + " ends after record " + std::to_string(step - 1);
    }
    case ErrorKind::kStringTooLong:
      return "the field is longer than 32766 characters";
    case ErrorKind::kOutOfMemory:
      return "no memory is left for the field";
    case ErrorKind::kOverflow:
      return "the number is out of range (too large for single precision, a based number "
             "over 32 bits, or beyond the range of its type mark)";
    case ErrorKind::kIllegalFunctionCall:
      return "the number breaks the number rules (a type mark whose range is not met, or a "
             "minus sign on a based number)";
    case ErrorKind::kDeviceIoError:
      return "the file or device refuses the read";
    default:
      return ErrorMessage(kind);
  }
}

std::string LoneLineFeedHint(const HostHabits& habits, std::string_view host_file) {
  std::string hint = "its lines end in LF only: save it with CR LF line ends";
  std::string command =
      LineEndFixFor(habits, habits.slash_help ? std::string(host_file) : ShellWord(host_file));
  if (!command.empty() && !host_file.empty()) hint += ", e.g. " + command;
  return hint;
}

std::string LongNameHint(const LongNamedFile& file, bool variant) {
  std::string hint =
      "the host file " + file.host_name + " is reached only by its alias " + file.dos_name + ": ";
  if (!variant) hint += "name it " + file.dos_name + ", or ";
  std::size_t dot = file.host_name.rfind('.');
  std::string stem = file.host_name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : file.host_name.substr(dot + 1);
  if (stem.size() > 8 || stem.find_first_of(". ") != std::string::npos)
    return hint +
           "rename it to a name of at most eight characters before the dot, without "
           "blanks";
  hint += "rename it to an 8.3 name such as " + stem + "." + extension.substr(0, 3);
  if (variant) hint += ", and write the extension " + RaiseLetters(extension.substr(0, 3));
  return hint;
}

std::string ConfigHostFile(const std::string& config_name, FileSystem& file_system) {
  try {
    std::optional<std::string> host =
        file_system.HostPath(NormaliseFileName(config_name, file_system).path);
    if (host) return *host;
  } catch (const RunError&) {
    // The name alone, then.
  }
  return config_name;
}

std::string ConfigNotFoundHint(const std::string& config_name, FileSystem& file_system) {
  try {
    NormalisedName normalised = NormaliseFileName(config_name, file_system);
    std::size_t cut = normalised.path.find_last_of("\\/") + 1;
    std::size_t written_cut = config_name.find_last_of("\\/:");
    std::string written =
        written_cut == std::string::npos ? config_name : config_name.substr(written_cut + 1);
    std::optional<LongNamedFile> file =
        FindLongNamedFile(normalised.path.substr(0, cut), written, file_system);
    if (file) return LongNameHint(*file, false);
  } catch (const RunError&) {
    // No hint, then.
  }
  return "";
}

std::string ConfigFailureReason(const ConfigFailure& failure, const HostHabits& habits,
                                std::string_view host_file) {
  std::string reason = ReadFailureReason(failure.step, failure.kind, failure.source);
  if (failure.lone_line_feeds) reason += "; " + LoneLineFeedHint(habits, host_file);
  return reason;
}

std::string ConfigReportLine(std::string_view config_name, std::string_view reason) {
  return std::string(config_name) + " cannot be read: " + std::string(reason);
}

}  // namespace taviko
