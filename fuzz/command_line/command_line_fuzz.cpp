// taviko-command's command-line parser: the command tail, the command word
// and COPY's arguments, then the whole line carried out over in-memory files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "command/command_line.h"
#include "command/interpreter.h"
#include "testing/memory_file_system.h"

namespace {

using namespace taviko;

void Check(bool holds) {
  if (!holds) std::abort();
}

bool IsWordEnd(char c) {
  return c == ' ' || c == '\t' || c == '/' || c == ',' || c == ';' || c == '=';
}

void CheckInvocation(std::string_view tail) {
  Invocation invocation = ParseInvocation(tail);
  if (invocation.single_command) {
    // The command line is what follows "/C" and one blank.
    Check(invocation.command_line.size() <= tail.size());
    Check(tail.substr(tail.size() - invocation.command_line.size()) == invocation.command_line);
    Check(invocation.unknown.empty());
  }
}

void CheckSplit(std::string_view line) {
  CommandWords words = SplitCommand(line);
  Check(words.command.size() + words.rest.size() <= line.size());
  for (char c : words.command) {
    Check(!IsWordEnd(c));
    Check(!(c >= 'a' && c <= 'z'));
  }
}

void CheckCopyArguments(std::string_view rest) {
  CopyArguments arguments = ParseCopyArguments(rest);
  if (arguments.error.empty()) {
    Check(!arguments.names.empty() && arguments.names.size() <= 2);
  }
  for (const std::string& name : arguments.names) Check(name.size() <= rest.size());
}

void CheckExecution(std::string_view line) {
  MemoryFileSystem files("WORK");
  files.AddDirectory("C:\\WORK");
  files.AddFile("C:\\WORK\\logo1.gif", "one");
  files.AddFile("C:\\WORK\\logo2.gif", "two");
  files.AddFile("C:\\WORK\\MIXEDC~1.TXT", "mixed");
  files.AddFile("C:\\WORK\\locked.gif", "locked", true);
  files.AddDirectory("C:\\WORK\\ART");
  files.AddFile("C:\\WORK\\ART\\a.bin", "a");
  std::string output;
  LineOutcome outcome = ExecuteLine(line, files, output);
  Check(outcome.status == 0 || outcome.status == 1);
  // Every message line ends with CR LF.
  Check(output.empty() || (output.size() >= 2 && output.substr(output.size() - 2) == "\r\n"));
  // Sources are only read; a read-only file is never written over.
  const MemoryFileSystem::File* locked = files.Find("C:\\WORK\\LOCKED.GIF");
  Check(locked != nullptr && locked->content == "locked");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckInvocation(text);
  CheckSplit(text);
  CheckCopyArguments(text);
  // The interpreter takes one line at a time.
  std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  if (line.size() <= 512) CheckExecution(line);
  return 0;
}
