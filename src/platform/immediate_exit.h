#pragma once

namespace taviko {

// Ends the process with `status` at once, without unwinding, destructors or
// exit handlers, and without allocating (the way out of a fatal error when
// nothing else can be trusted). Never returns, never fails.
[[noreturn]] void ExitImmediately(int status);

}  // namespace taviko
