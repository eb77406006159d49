#include "platform/interpreter_host.h"

#include <optional>

#include "platform/program_location.h"

namespace taviko {

InterpreterHost HostInterpreter() {
  InterpreterHost host;
  std::optional<std::string> directory = ProgramDirectory();
  if (directory) host.fallback_path = *directory + (*directory == "/" ? "" : "/") + "taviko-command";
  return host;
}

}  // namespace taviko
