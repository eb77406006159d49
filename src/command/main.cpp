// taviko-command: a small DOS-style command interpreter with a built-in
// COPY, for systems that have none. "taviko-command /C LINE" carries out
// one command line; without /C it reads command lines from standard input
// until EXIT or the end of the input.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/command_options.h"
#include "base/version.h"
#include "command/command_line.h"
#include "command/interpreter.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/posix/alias_hand_over.h"
#include "platform/posix/dos_view.h"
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

// Writes all of `text` to `fd` with plain write calls (no stdio, no
// iostreams: the interpreter starts once per slot and carries neither).
// A descriptor that stops taking bytes loses the rest; there is nobody to
// tell.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The output in UTF-8 with LF line ends, as taviko writes its own stream,
// when TAVIKO_CHARSET asks for it and standard output is no terminal.
std::optional<taviko::Utf8LineTranslator> utf8_output;

void Send(std::string& output) {
  if (utf8_output) {
    std::string translated;
    utf8_output->Translate(output, translated);
    output.swap(translated);
  }
  WriteAll(STDOUT_FILENO, output);
  output.clear();
}

// Command lines from standard input, read in blocks with plain read calls.
// A line ends at a line feed, which is not part of it; a last line without
// one still counts, an empty end of input does not.
class LineInput {
 public:
  bool Next(std::string& line) {
    for (;;) {
      std::size_t end = pending_.find('\n', scanned_);
      if (end != std::string::npos) {
        line.assign(pending_, 0, end);
        pending_.erase(0, end + 1);
        scanned_ = 0;
        return true;
      }
      scanned_ = pending_.size();
      if (ended_ || !Fill()) {
        if (pending_.empty()) return false;
        line.swap(pending_);
        pending_.clear();
        scanned_ = 0;
        return true;
      }
    }
  }

 private:
  // False at the end of the input or on a read error.
  bool Fill() {
    char block[4096];
    for (;;) {
      ssize_t got = read(STDIN_FILENO, block, sizeof block);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ended_ = true;
        return false;
      }
      pending_.append(block, static_cast<std::size_t>(got));
      return true;
    }
  }

  std::string pending_;
  std::size_t scanned_ = 0;
  bool ended_ = false;
};

int RunSession(taviko::FileSystem& files) {
  bool interactive = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  int status = 0;
  LineInput input;
  std::string line;
  std::string output;
  for (;;) {
    if (interactive) WriteAll(STDOUT_FILENO, ">");
    if (!input.Next(line)) break;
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
    Invocation invocation = ParseInvocation(CommandTail(argc, argv));
    if (invocation.usage) {
      WriteAll(STDOUT_FILENO, kUsage);
      return 0;
    }
    if (invocation.version) {
      std::string text = "taviko-command (Taviko) ";
      text += kVersion;
      text += '\n';
      WriteAll(STDOUT_FILENO, text);
      return 0;
    }
    if (!invocation.bad_option.empty()) {
      WriteAll(STDERR_FILENO, BadOptionText("taviko-command", invocation.bad_option, "\n"));
      return kBadOptionExitStatus;
    }
    if (!invocation.unknown.empty()) {
      WriteAll(STDERR_FILENO,
               "usage: taviko-command [/C command-line]\n"
               "Try 'taviko-command --help' for more information.\n");
      return kBadOptionExitStatus;
    }
    // From here on a command may replace a file: the signals that would
    // leave its temporary file behind are handled, the usage and the
    // version never need them.
    PrepareSafeReplacement();
    if (!isatty(STDOUT_FILENO) && WantsUtf8Stream(EnvironmentStrings())) utf8_output.emplace();
    if (!HasDescriptorsForCopies()) {
      // What DOS says when a program has no handle left.
      std::string line = "Too many open files\r\n";
      Send(line);
      return 1;
    }
    // The names the starting run has resolved, so that the same files are
    // found without reading their directories again.
    DosView view = DosView::FromEnvironment();
    if (const char* handed = std::getenv(std::string(kHandedAliasesName).c_str()))
      view.TakeOver(handed);
    std::unique_ptr<FileSystem> files = OpenHostFileSystem(std::move(view));
    if (!invocation.single_command) return RunSession(*files);
    std::string output;
    LineOutcome outcome = ExecuteLine(invocation.command_line, *files, output);
    Send(output);
    return outcome.status;
  } catch (const std::exception& error) {
    std::string text = "taviko-command: ";
    text += error.what();
    text += '\n';
    WriteAll(STDERR_FILENO, text);
    return 1;
  }
}
