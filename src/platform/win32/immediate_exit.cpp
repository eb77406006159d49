/*
 * Ends the process at once, running no atexit handlers or static destructors.
 */
#include "platform/immediate_exit.h"

#include <stdlib.h>

namespace taviko {

void ExitImmediately(int status) { _exit(status); }

}  // namespace taviko
