/*
 * Checks a word byte by byte and puts it in single quotes unless it can stand bare on a shell
 * command line.
 */
#include "base/shell_word.h"

namespace taviko {

namespace {

bool Harmless(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
         c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':' || c == '@' ||
         c == '%';
}

}  // namespace

std::string ShellWord(std::string_view word) {
  // An empty word left bare would vanish from the command line, so it gets quotes too.
  bool plain = !word.empty() && word.front() != '-';
  for (char c : word) plain = plain && Harmless(c);
  if (plain) return std::string(word);
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace taviko
