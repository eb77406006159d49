/*
 * Builds the line-end command by filling a file's name into the host's template.
 */
#include "platform/host_habits.h"

namespace taviko {

std::string LineEndFixFor(const HostHabits& habits, std::string_view name) {
  std::string command(habits.line_end_fix);
  // The search resumes behind the inserted name, so a file called NAME.TXT is not replaced
  // endlessly.
  for (std::size_t at = command.find("NAME"); at != std::string::npos;
       at = command.find("NAME", at + name.size()))
    command.replace(at, 4, name);
  return command;
}

}  // namespace taviko
