#include "platform/interpreter_host.h"

#include <optional>

#include "platform/file_ownership.h"
#include "platform/program_location.h"

namespace taviko {

InterpreterHost ThisInterpreterHost() {
  InterpreterHost host;
  // A \COMMAND.COM that another account planted would run with the run's
  // rights.
  host.implicit_command_com = ImplicitCommandCom::kWhenTrusted;
  host.ownership = OwnershipOfHostPath;
  std::optional<std::string> directory = ProgramDirectory();
  if (!directory || directory->empty()) return host;
  host.fallback_path = *directory;
  if (host.fallback_path.back() != '/') host.fallback_path += '/';
  host.fallback_path += "taviko-command";
  return host;
}

}  // namespace taviko
