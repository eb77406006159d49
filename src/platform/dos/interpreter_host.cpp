#include "platform/interpreter_host.h"

namespace taviko {

// COMSPEC is a DOS path like any other, COPY overwrites without asking, and
// without COMSPEC there is \COMMAND.COM or nothing.
InterpreterHost ThisInterpreterHost() { return InterpreterHost{}; }

}  // namespace taviko
