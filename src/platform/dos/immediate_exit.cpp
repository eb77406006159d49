#include "platform/immediate_exit.h"

#include "platform/dos/support.h"

namespace taviko {

// The emergency hook puts back the interrupt vectors first.
void ExitImmediately(int status) { dos::Exit(status); }

}  // namespace taviko
