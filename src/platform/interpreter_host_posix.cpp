/*
 * Points the fallback interpreter at "taviko-command" in the directory that ProgramDirectory
 * reports, or returns a default host when that directory is absent or empty.
 */
#include <optional>

#include "platform/interpreter_host.h"
#include "platform/program_location.h"

namespace taviko {

InterpreterHost HostInterpreter() {
  InterpreterHost host;
  std::optional<std::string> directory = ProgramDirectory();
  if (!directory || directory->empty()) return host;
  host.fallback_path = *directory;
  if (host.fallback_path.back() != '/') host.fallback_path += '/';
  host.fallback_path += "taviko-command";
  return host;
}

}  // namespace taviko
