/*
 * Copies the process environment into strings and joins the arguments after the program name into
 * one command tail, with single blanks between them.
 */
#include "platform/environment.h"

extern char** environ;

namespace taviko {

std::vector<std::string> EnvironmentStrings() {
  std::vector<std::string> strings;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    strings.emplace_back(*entry);
  return strings;
}

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace taviko
