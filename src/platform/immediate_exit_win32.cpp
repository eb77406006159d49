/*
 * Ends the process through the C runtime's _exit, which skips atexit handlers and static
 * destructors.
 */
#include <stdlib.h>

#include "platform/immediate_exit.h"

namespace taviko {

void ExitImmediately(int status) { _exit(status); }

}  // namespace taviko
