/*
 * Strips the line end, splits off the first word and acts on it: EXIT only sets a flag for the
 * caller, and COPY's success becomes the status.
 */
#include "command/interpreter.h"

#include "command/command_line.h"
#include "command/copy_command.h"
#include "command/messages.h"

namespace taviko {

LineOutcome ExecuteLine(std::string_view line, FileSystem& files, std::string& output) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  CommandWords words = SplitCommand(line);
  // An empty word alone is not enough: a line that starts with a slash still has a rest and must
  // be refused.
  if (words.command.empty() && words.rest.find_first_not_of(" \t") == std::string::npos) return {};
  if (words.command == "EXIT") return {0, true};
  if (words.command == "COPY") return {RunCopy(words.rest, files, output) ? 0 : 1, false};
  output.append(BadCommandMessage());
  output.append(kLineEnd);
  return {1, false};
}

}  // namespace taviko
