/*
 * Turns a failed read of the configuration into the words shown to the user; nothing here prints,
 * each function returns its text. A failure's step, kind and source pass through
 * ReadFailureReason, then ConfigFailureReason adds the line-end hint, and ConfigReportLine puts
 * the file's name in front. The remaining functions word hints about line ends and long host
 * names. Those that take a FileSystem look names up themselves and swallow a RunError, so that a
 * failed lookup costs the hint and not the report.
 */
#include "run/config_failure.h"

#include "base/shell_word.h"
#include "base/text.h"
#include "base/upper_case.h"
#include "run/config_reader.h"

namespace taviko {
namespace {

// The reason of an open that failed, where the kind alone tells it;
// nullptr where it does not.
const char* OpenFailureText(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kFileNotFound:
      return "the file does not exist";
    case ErrorKind::kPathNotFound:
      return "no directory has the DOS name of the one it is in (a host directory whose name "
             "is no 8.3 name is reached only by its alias, such as DOCUME~1)";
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
    // Kinds without a text of their own give nullptr, which tells ReadFailureReason to fall back
    // on the general error message.
    default:
      return nullptr;
  }
}

// The reason of a record that could not be read, where the kind alone
// tells it; nullptr where it does not.
const char* RecordFailureText(ErrorKind kind) {
  switch (kind) {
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
      return nullptr;
  }
}

}  // namespace

// The order of the tests matters. The device words come first, because the texts of
// OpenFailureText speak of files and directories. The close is told apart by a step beyond
// kRecordCount, and must be handled before the end-of-data branch, which counts records from the
// step. What is left is a record that could not be read.
std::string ReadFailureReason(int step, ErrorKind kind, ConfigSource source) {
  std::string_view message = ErrorMessage(kind);
  if (step == 0 && source == ConfigSource::kKeyboard)
    return JoinParts(
        {"the keyboard cannot be opened (a run from a scheduler or without a "
         "terminal has none; ",
         message, ")"});
  if (step == 0 && (source == ConfigSource::kSerialPort1 || source == ConfigSource::kSerialPort2))
    return JoinParts({"the serial port ", source == ConfigSource::kSerialPort1 ? "COM1:" : "COM2:",
                      " cannot be opened or set up (no such port, its settings refused, or in "
                      "use; ",
                      message, ")"});
  if (step == 0) {
    if (const char* text = OpenFailureText(kind)) return text;
    return JoinParts({"the device or file cannot be opened (", message, ")"});
  }
  if (step > kRecordCount) return JoinParts({"the close is refused (", message, ")"});
  if (kind == ErrorKind::kInputPastEnd) {
    std::string_view data = source == ConfigSource::kFile ? "the file" : "the data";
    // The failing step is the record that was missing, so the last one read is one less: step 9
    // gives "ends after record 8". Step 1 has its own wording, since "after record 0" would mean
    // nothing to a user.
    return step == 1 ? JoinParts({data, " holds no record at all"})
                     : JoinParts({data, " ends after record ", std::to_string(step - 1)});
  }
  const char* text = RecordFailureText(kind);
  return std::string(text != nullptr ? std::string_view(text) : message);
}

std::string LoneLineFeedHint(const HostHabits& habits, std::string_view host_file) {
  std::string hint = "its lines end in LF only: save it with CR LF line ends";
  // The file name goes in unquoted when slash_help is set and through ShellWord otherwise, so a
  // name with blanks stays one word in the command. The advice stands alone when the host has no
  // command or no file name is known.
  std::string command =
      LineEndFixFor(habits, habits.slash_help ? std::string(host_file) : ShellWord(host_file));
  if (!command.empty() && !host_file.empty()) hint.append(", e.g. ").append(command);
  return hint;
}

std::string RecordKind(int number) {
  // By table: TAVIKO.EXE carries this too, and no number formatting for it.
  static constexpr std::string_view kKinds[kRecordCount] = {
      "reserved text", "reserved number", "base path",   "extension 1", "count 1",
      "extension 2",   "count 2",         "extension 3", "count 3",     "extension 4",
      "count 4",       "extension 5",     "count 5"};
  // Records count from 1 and the table from 0, so record 5 reads entry 4, "count 1". The test
  // keeps the index inside the table; a number outside it gives an empty string.
  if (number < 1 || number > kRecordCount) return "";
  return std::string(kKinds[number - 1]);
}

std::string LoneLineFeedWarning(const std::vector<int>& records, const HostHabits& habits,
                                std::string_view host_file) {
  std::string names;
  for (int number : records) {
    if (!names.empty()) names += ", ";
    // Builds the number digit by digit: 13 gives '1' and then '3', while 7 skips the tens. This
    // holds for numbers up to 99, well above the highest record.
    if (number >= 10) names += static_cast<char>('0' + number / 10);
    names += static_cast<char>('0' + number % 10);
    names.append(" (").append(RecordKind(number)).append(")");
  }
  return JoinParts({"line feeds without a carriage return were taken into record",
                    records.size() > 1 ? "s " : " ", names,
                    ": a line ends only at a carriage return, so a file saved with Unix line ends "
                    "runs several lines into one record; ",
                    LoneLineFeedHint(habits, host_file)});
}

std::string LongDirectoryHint(const LongNamedDirectory& directory) {
  return "the host directory " + directory.host_name + " is reached only by its alias " +
         directory.alias + ": write " + directory.alias +
         " in its place, or rename it to an 8.3 name";
}

// Splits the host name at its last dot and offers a shortened name only where cutting the
// extension is enough to make it fit. For a variant the alias is not offered, and the extension to
// write in the configuration is given in capitals.
std::string LongNameHint(const LongNamedFile& file, bool variant) {
  std::string hint = JoinParts(
      {"the host file ", file.host_name, " is reached only by its alias ", file.dos_name, ": "});
  if (!variant) hint.append("name it ").append(file.dos_name).append(", or ");
  std::string_view host_name = file.host_name;
  std::size_t dot = host_name.rfind('.');
  // Without a dot rfind gives npos, and substr then takes the whole name as the stem.
  std::string_view stem = host_name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : host_name.substr(dot + 1);
  // A stem over eight characters, or one holding a further dot or a blank, cannot be mended by
  // cutting the extension, so the rule is told instead of an example. For "a.b.txt" the stem is
  // "a.b" and ends here.
  if (stem.size() > 8 || stem.find_first_of(". ") != std::string_view::npos) {
    hint.append("rename it to a name of at most eight characters before the dot, without blanks");
    return hint;
  }
  // "conf" becomes "con" and "html" becomes "htm"; a shorter extension is left as it is.
  extension = extension.substr(0, 3);
  hint.append("rename it to an 8.3 name such as ").append(stem).append(".").append(extension);
  if (variant) hint.append(", and write the extension ").append(RaiseLetters(extension));
  return hint;
}

std::string ConfigHostFile(const std::string& config_name, FileSystem& file_system) {
  try {
    // The name is normalised first, because HostPath is asked about the full path. No host path
    // and a RunError both end at the name as written.
    std::optional<std::string> host =
        file_system.HostPath(NormaliseFileName(config_name, file_system).path);
    if (host) return *host;
  } catch (const RunError&) {
    // The name alone, then.
  }
  return config_name;
}

std::string ConfigDirectoryHint(const std::string& config_name, FileSystem& file_system) {
  try {
    NormalisedName normalised = NormaliseFileName(config_name, file_system);
    // When no separator is found, npos + 1 wraps to 0 and the directory part is empty; otherwise
    // the cut keeps the separator with the directory.
    std::size_t cut = normalised.path.find_last_of("\\/") + 1;
    std::optional<LongNamedDirectory> directory =
        FindLongNamedDirectory(config_name, normalised.path.substr(0, cut), file_system);
    if (directory) return LongDirectoryHint(*directory);
  } catch (const RunError&) {
    // No hint, then.
  }
  return "";
}

std::string ConfigNotFoundHint(const std::string& config_name, FileSystem& file_system) {
  try {
    NormalisedName normalised = NormaliseFileName(config_name, file_system);
    std::size_t cut = normalised.path.find_last_of("\\/") + 1;
    // The last part is taken from the name as written, not from the normalised path, because it is
    // compared with long host names. The colon counts as a separator here, so "D:rotation.conf"
    // yields "rotation.conf".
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
  // The line-end hint follows whatever the reason is, because lines run together by missing
  // carriage returns make a file end records too early.
  std::string reason = ReadFailureReason(failure.step, failure.kind, failure.source);
  if (failure.lone_line_feeds) reason.append("; ").append(LoneLineFeedHint(habits, host_file));
  return reason;
}

std::string ConfigReportLine(std::string_view config_name, std::string_view reason) {
  return JoinParts({config_name, " cannot be read: ", reason});
}

}  // namespace taviko
