// taviko-command: a small DOS-style command interpreter with a built-in
// COPY, for systems that have none. "taviko-command /C LINE" carries out
// one command line; without /C it reads command lines from standard input
// until EXIT or the end of the input.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "base/version.h"
#include "command/command_line.h"
#include "command/interpreter.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/safe_replace.h"
#include "platform/utf8_stream.h"

namespace {

constexpr const char kUsage[] =
    "Usage: taviko-command [/C command-line]\n"
    "A DOS-style command interpreter with a built-in COPY, for taviko on systems\n"
    "that have none. /C carries out the one command line and exits with 0 when\n"
    "it worked, 1 otherwise; without it, command lines are read from standard\n"
    "input until EXIT or the end of the input.\n"
    "\n"
    "Commands: COPY source [target] [/A] [/B] [/V] [/Y] [/-Y], EXIT.\n"
    "\n"
    "  /?, --help  display this help and exit\n"
    "  --version   output version information and exit\n";

// The output in UTF-8 with LF line ends, as taviko writes its own stream,
// when TAVIKO_CHARSET asks for it and standard output is no terminal.
std::optional<taviko::Utf8LineTranslator> utf8_output;

void Send(std::string& output) {
  if (utf8_output) {
    std::string translated;
    utf8_output->Translate(output, translated);
    output.swap(translated);
  }
  std::fwrite(output.data(), 1, output.size(), stdout);
  std::fflush(stdout);
  output.clear();
}

int RunSession(taviko::FileSystem& files) {
  bool interactive = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  int status = 0;
  std::string line;
  std::string output;
  for (;;) {
    if (interactive) {
      std::fputs(">", stdout);
      std::fflush(stdout);
    }
    if (!std::getline(std::cin, line)) break;
    taviko::LineOutcome outcome = taviko::ExecuteLine(line, files, output);
    Send(output);
    if (outcome.exit) break;
    if (outcome.status != 0) status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace taviko;
  try {
    PrepareSafeReplacement();
    Invocation invocation = ParseInvocation(CommandTail(argc, argv));
    if (invocation.usage) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (invocation.version) {
      std::printf("taviko-command (Taviko) %.*s\n", static_cast<int>(kVersion.size()),
                  kVersion.data());
      return 0;
    }
    if (!invocation.unknown.empty()) {
      std::fprintf(stderr, "usage: taviko-command [/C command-line]\n");
      return 2;
    }
    if (!isatty(STDOUT_FILENO) && WantsUtf8Stream(EnvironmentStrings())) utf8_output.emplace();
    if (!HasDescriptorsForCopies()) {
      // What DOS says when a program has no handle left.
      std::fputs("Too many open files\r\n", stdout);
      std::fflush(stdout);
      return 1;
    }
    std::unique_ptr<FileSystem> files = OpenHostFileSystem();
    if (!invocation.single_command) return RunSession(*files);
    std::string output;
    LineOutcome outcome = ExecuteLine(invocation.command_line, *files, output);
    Send(output);
    return outcome.status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "taviko-command: %s\n", error.what());
    return 1;
  }
}
