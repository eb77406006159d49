#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace taviko {

// Makes `host_directory`/`host_name` hold the bytes of `host_sources` one
// after another (host paths), safely: the bytes go to a temporary file in
// the same directory, which is flushed to the disk and then renamed over the
// target. Until that rename the target is untouched, so a crash, a kill, a
// full disk, a file size limit or a read error never leaves it torn or
// short; on a failure the temporary file is removed. A target that exists
// when the rename comes, also one that appeared meanwhile, is replaced; one
// that is read-only or no regular file is refused (kAccessDenied). An
// existing target keeps its read, write and execute bits (never set-user-ID
// or set-group-ID) and, where allowed, its owner; a symbolic link is
// followed and the file it names is replaced. A new target gets the
// permissions 0666 less the umask. The sources are opened read-only and must
// be regular files.
//
// The temporary file is locked while it is written. Temporary files whose
// lock can be taken are left over from a replacement that was killed, and
// are removed: the numbered ones met on the way to a free number and right
// after it, and in a directory small enough to be read at little cost every
// one.
WriteOutcome ReplaceSafely(const std::string& host_directory, const std::string& host_name,
                           const std::vector<std::string>& host_sources);

// Call once at the start of the program: a file size limit then makes a
// write fail instead of ending the program, and a temporary file of a
// replacement cut short by SIGINT, SIGTERM, SIGHUP or SIGQUIT is removed
// before the program ends. (A SIGKILL leaves the temporary file behind, never
// a torn target; the next replacement in that directory removes it.)
void PrepareSafeReplacement();

// The temporary files are named ".taviko-copy-" and six letters or digits;
// the POSIX replacement numbers them from 000000, the lowest free number
// first.
inline constexpr std::string_view kReplacementTemporaryPrefix = ".taviko-copy-";

// Whether a host name is that of a temporary file of a replacement. Such
// files are no part of the DOS view.
bool IsReplacementTemporary(std::string_view host_name);

}  // namespace taviko
