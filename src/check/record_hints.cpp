/*
 * Looks through the traced records for signs that the configuration's records are out of step, and
 * words a hint for each cause. Each record is trimmed, then tested first for a blank used as a
 * separator, then for a comment line, and last for a value of the wrong sort for its number. Once
 * one cause has been told, a flag silences the wrong-sort tests, because the records after it are
 * displaced as a result.
 */
#include "check/record_hints.h"

#include <optional>

namespace taviko {
namespace {

// Extensions sit at the even numbers from 4 and counts at the odd numbers from 5, so records 4 and
// 5 are slot 1, 6 and 7 slot 2.
bool IsExtensionRecord(int number) { return number >= 4 && number % 2 == 0; }
bool IsCountRecord(int number) { return number >= 5 && number % 2 == 1; }

bool IsDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The bytes of a record without the blanks around it and its separator.
std::string Written(const RecordTrace& record) {
  // The line end and commas go first, since blanks can stand before them: "ANS ,\r\n" becomes "ANS
  // " and then "ANS".
  std::string text = record.bytes;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ','))
    text.pop_back();
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(" \t") + 1 - start);
}

std::string Holds(const RecordTrace& record, const std::string& written) {
  return "record " + std::to_string(record.number) + " (" + RecordKind(record.number) +
         ") holds '" + ShownBytes(written, 40) + "'";
}

// "ANS 3": an extension and a count with a blank between them.
std::optional<std::string> BlankSeparator(const RecordTrace& record, const std::string& written) {
  if (!IsExtensionRecord(record.number)) return std::nullopt;
  std::size_t blank = written.find(' ');
  if (blank == std::string::npos) return std::nullopt;
  std::string extension = written.substr(0, blank);
  // The trimmed text cannot end in a blank, so a character other than a blank is always found here
  // and the substr below stays in range.
  std::size_t count_start = written.find_first_not_of(' ', blank);
  std::string count = written.substr(count_start);
  if (extension.empty() || !IsDigits(count)) return std::nullopt;
  return Holds(record, written) + ": a blank is no separator; write " + extension + "," + count;
}

}  // namespace

std::vector<std::string> RecordHints(const ConfigTrace& trace) {
  std::vector<std::string> hints;
  if (!trace.records.empty() && trace.records.front().bytes.starts_with("\xEF\xBB\xBF"))
    hints.push_back(
        "the file starts with a UTF-8 byte order mark (EF BB BF), which becomes part of "
        "record 1: save it without one (as plain text, code page 437 or ASCII)");
  // Only the two wrong-sort branches test this flag; blank separators and comment lines are
  // reported each time they occur.
  bool shift_told = false;
  for (const RecordTrace& record : trace.records) {
    std::string written = Written(record);
    if (std::optional<std::string> blank = BlankSeparator(record, written)) {
      hints.push_back(*blank);
      shift_told = true;
    } else if (!written.empty() && (written[0] == '#' || written[0] == ';')) {
      hints.push_back(Holds(record, written) +
                      ": the configuration has no comment lines; delete that line");
      shift_told = true;
    } else if (!shift_told && IsExtensionRecord(record.number) && IsDigits(written)) {
      hints.push_back(Holds(record, written) +
                      ", a count where an extension belongs: the records have shifted; each "
                      "slot is an extension and a count, such as ANS,3");
      shift_told = true;
    } else if (!shift_told && IsCountRecord(record.number) && !written.empty() &&
               ((written[0] >= 'A' && written[0] <= 'Z') ||
                (written[0] >= 'a' && written[0] <= 'z'))) {
      hints.push_back(Holds(record, written) +
                      ", a word where a count belongs: the records have shifted; each slot is "
                      "an extension and a count, such as ANS,3");
      shift_told = true;
    }
  }
  return hints;
}

}  // namespace taviko
