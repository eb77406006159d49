#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/kept_names.h"

namespace taviko {

// Makes `host_directory`/`host_name` hold the bytes of `host_sources` one
// after another (host paths), safely: the bytes go to a temporary file in
// the same directory, which is flushed to the disk and then renamed over the
// target. Until that rename the target is untouched, so a crash, a kill, a
// full disk, a file size limit or a read error never leaves it torn or
// short; on a failure the temporary file is removed. A target that exists
// when the rename comes, also one that appeared meanwhile, is replaced; one
// that is read-only, a directory or a device is refused (kAccessDenied). The
// name is taken in the directory itself and never resolved through a link:
// a symbolic link, FIFO or socket of that name is replaced by the new file,
// and what a link leads to is left alone. An existing regular target keeps its read, write and
// execute bits (never set-user-ID or set-group-ID) and, where allowed, its
// owner. A new target gets the permission bits that all the sources have,
// less the umask (as cp gives them). The sources are opened read-only, one
// at a time, and must be regular files (kSourceUnreadable otherwise; a FIFO
// or device is never read). Running out of file descriptors is
// kTooManyFiles; a copy needs at most four of its own at a time.
//
// The temporary file has no name where the file system allows it
// (O_TMPFILE) until it is complete, else one that carries its owner
// (TemporaryName); a bounded number of names is tried (kNoTemporaryName
// when all are taken). It is written, flushed, synced and closed before it
// is renamed: no file is renamed or removed while it is open here (a
// network file system may refuse it). Temporary files of other programs
// are removed only when their owner is provably gone (the same rule as for
// kept files), where the directory is small enough to be read at little
// cost. A rename that fails is followed by a look at the target:
// kCommitFailed when it is still there as it was; when its name is empty
// now (a client that removes the target before it renames), one more
// rename onto it, and kCommitFailedTargetGone when that fails too.
WriteOutcome ReplaceSafely(const std::string& host_directory, const std::string& host_name,
                           const std::vector<std::string>& host_sources);

// Call once at the start of the program: a file size limit then makes a
// write fail instead of ending the program, and a temporary file of a
// replacement cut short by SIGINT, SIGTERM, SIGHUP or SIGQUIT is removed
// before the program ends. (A SIGKILL leaves the temporary file behind, never
// a torn target; the next replacement in that directory removes it.)
void PrepareSafeReplacement();

// Whether the process has the file descriptors a copy needs at most (the
// DOS view's and the replacement's own, four in all) free now; a program
// that makes copies tells "too many open files" by it before it starts.
// Never fails.
bool HasDescriptorsForCopies();

// The temporary files are named ".taviko-copy-" and their owner part
// (OwnerPart: host, process id, time, a random part), e.g.
// ".taviko-copy-node1.4242.65a1f0c3.Xy3k9Q".
inline constexpr std::string_view kReplacementTemporaryPrefix = ".taviko-copy-";

// The temporary name of a replacement made by `owner`.
std::string TemporaryName(const NameOwner& owner, std::string_view random);

// Whether a host name is that of a temporary file of a replacement, of this
// form or of the older one (".taviko-copy-" and six letters or digits).
// Such files are no part of the DOS view.
bool IsReplacementTemporary(std::string_view host_name);

// The owner in a temporary file's name; nullopt for the older form and for
// a name that is none.
std::optional<NameOwner> TemporaryOwner(std::string_view host_name);

}  // namespace taviko
