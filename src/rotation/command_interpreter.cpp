#include "rotation/command_interpreter.h"

namespace taviko {

CommandInterpreter::CommandInterpreter(ProcessLauncher& launcher, FileSystem& file_system,
                                       const std::vector<std::string>& environment,
                                       TextScreen& screen)
    : launcher_(launcher), file_system_(file_system), environment_(environment), screen_(screen) {}

// Placeholder until the rotation through the interpreter lands.
void CommandInterpreter::Run(const std::string&) {}

}  // namespace taviko
