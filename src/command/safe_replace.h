#pragma once

#include <string>
#include <vector>

#include "command/copy_files.h"

namespace taviko {

// Makes `host_directory`/`host_name` hold the bytes of `host_sources` one
// after another, safely: the bytes go to a hidden temporary file in the
// same directory, which is flushed to the disk and then renamed over the
// target. Until that rename the target is untouched, so a crash, a kill, a
// full disk, a file size limit or a read error never leaves it torn or
// short; on a failure the temporary file is removed. An existing target
// keeps its read, write and execute bits (never set-user-ID or
// set-group-ID) and, where allowed, its owner; a symbolic link is followed
// and the file it names is replaced. A new target gets the permissions 0666
// less the umask and is never put over a file that appeared under its name
// meanwhile. The sources are opened read-only and must be regular files.
WriteOutcome ReplaceFile(const std::string& host_directory, const std::string& host_name,
                         const std::vector<std::string>& host_sources);

// Call once at the start of the program: a file size limit then makes a
// write fail instead of ending the program, and a temporary file of a
// replacement cut short by SIGINT, SIGTERM, SIGHUP or SIGQUIT is removed
// before the program ends. (A SIGKILL leaves the hidden temporary file
// behind, never a torn target.)
void PrepareSafeReplacement();

}  // namespace taviko
