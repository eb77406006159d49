/*
 * Cuts raw command text into words, names and switches, touching no files. ParseInvocation reads
 * the program's own tail and fills at most one outcome: usage, version, a complaint, a command
 * line or an unknown word; an empty tail fills none. SplitCommand takes the command word off a
 * line and leaves the rest starting at the character that ended the word, so ParseCopyArguments
 * still sees the switch of "COPY/B A". ParseCopyArguments splits into words first, only then takes
 * the switches off them, and reports wrong input in `error`.
 */
#include "command/command_line.h"

#include "base/command_options.h"
#include "base/upper_case.h"
#include "command/messages.h"

namespace taviko {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDelimiter(char c) { return IsBlank(c) || c == ',' || c == ';' || c == '='; }

// One quoted part marks the whole word, which keeps its slashes from being read as switches: A"B
// C"/Y is the single name AB C/Y.
struct Word {
  std::string text;
  bool quoted = false;
};

std::vector<Word> SplitWords(std::string_view text) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsDelimiter(text[i])) {
      ++i;
      continue;
    }
    Word word;
    while (i < text.size() && !IsDelimiter(text[i])) {
      if (text[i] == '"') {
        word.quoted = true;
        std::size_t close = text.find('"', i + 1);
        // An unclosed quote takes all that follows, delimiters included; `close` is then the size,
        // and `i` stops there instead of one past it.
        if (close == std::string_view::npos) close = text.size();
        word.text.append(text.substr(i + 1, close - i - 1));
        i = close < text.size() ? close + 1 : close;
      } else {
        word.text += text[i++];
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool IsKnownSwitch(std::string_view text) {
  std::string upper = RaiseLetters(text);
  return upper == "/A" || upper == "/B" || upper == "/V" || upper == "/Y" || upper == "/-Y";
}

bool IsSwitchShaped(std::string_view text) {
  return text.size() == 2 || (text.size() == 3 && text[1] == '-');
}

// Takes the switches off the end of a word: known switches glued to a name
// ("LOGO.GIF/B"), or a whole word that looks like one ("/Z"). Every other
// slash is a path separator and stays in the name.
void SplitSwitches(const std::string& word, std::string& name, std::vector<std::string>& switches) {
  // Works from the right: "A.TXT/B/V" gives up "/V" at 7, then "/B" at 5, then finds no slash and
  // leaves "A.TXT". The test for 0 also keeps `name_end - 1` from wrapping once a word turns out
  // to be all switches.
  std::size_t name_end = word.size();
  while (name_end > 0) {
    std::size_t at = word.rfind('/', name_end - 1);
    if (at == std::string::npos) break;
    std::string_view segment = std::string_view(word).substr(at, name_end - at);
    if (!IsKnownSwitch(segment) && !(at == 0 && IsSwitchShaped(segment))) break;
    // Switches are found last to first, so each goes in front to restore the written order, in
    // which the last of /Y and /-Y wins.
    switches.insert(switches.begin(), std::string(segment));
    name_end = at;
  }
  name = word.substr(0, name_end);
}

}  // namespace

Invocation ParseInvocation(std::string_view tail) {
  Invocation invocation;
  TailOption option = ReadTailOption(tail, true);
  switch (option.request) {
    case OptionRequest::kHelp:
      invocation.usage = true;
      return invocation;
    case OptionRequest::kVersion:
      invocation.version = true;
      return invocation;
    case OptionRequest::kUnrecognized:
      invocation.bad_option = std::move(option.complaint);
      return invocation;
    case OptionRequest::kNone:
      break;
  }
  tail.remove_prefix(option.rest);
  std::size_t start = 0;
  while (start < tail.size() && IsBlank(tail[start])) ++start;
  std::string_view rest = tail.substr(start);
  if (rest.size() >= 2 && rest[0] == '/' && RaiseLetter(rest[1]) == 'C' &&
      (rest.size() == 2 || IsBlank(rest[2]))) {
    invocation.single_command = true;
    invocation.command_line = std::string(rest.substr(rest.size() > 2 ? 3 : 2));
  } else if (!rest.empty()) {
    invocation.unknown = std::string(rest);
  }
  return invocation;
}

CommandWords SplitCommand(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsDelimiter(line[end]) && line[end] != '/') ++end;
  return {RaiseLetters(line.substr(start, end - start)), std::string(line.substr(end))};
}

CopyArguments ParseCopyArguments(std::string_view rest) {
  CopyArguments arguments;
  for (const Word& word : SplitWords(rest)) {
    std::string name = word.text;
    std::vector<std::string> switches;
    if (!word.quoted) SplitSwitches(word.text, name, switches);
    if (!name.empty()) arguments.names.push_back(name);
    for (const std::string& written : switches) {
      std::string upper = RaiseLetters(written);
      if (upper == "/A" || upper == "/B") continue;  // every copy is binary
      if (upper == "/V") {
        arguments.verify = true;
      } else if (upper == "/Y" || upper == "/-Y") {
        arguments.overwrite = upper == "/Y";
      } else if (arguments.error.empty()) {
        arguments.error = InvalidSwitchMessage(written);
      }
    }
  }
  // An unknown switch outranks the count of names, so "/Z" alone is an invalid switch and not a
  // missing parameter.
  if (!arguments.error.empty()) return arguments;
  if (arguments.names.empty()) {
    arguments.error = RequiredParameterMissingMessage();
  } else if (arguments.names.size() > 2) {
    arguments.error = TooManyParametersMessage(arguments.names[2]);
  }
  return arguments;
}

}  // namespace taviko
