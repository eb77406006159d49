#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace taviko {

// COPY source [target] with its switches, as DOS users type it:
//  - the source is a file, a wildcard pattern or a directory (all its
//    files); a pattern or a directory lists each file as it is copied;
//  - the target is a file, a directory (also a name ending in a
//    separator), a wildcard template ("*.BAK") or left out (the current
//    directory); several sources onto one file are joined into it;
//  - names go through the DOS name rules (NormaliseFileName) and reach the
//    files that `files` shows, the same view the rotator deletes through;
//  - an existing target is replaced under its host name, a new one gets
//    the host name of NewHostName; a read-only or hidden target is refused;
//  - a symbolic link as target is replaced as a link (a link to a
//    directory too: only "NAME\" copies into the directory it leads to);
//    a link to anything but a file is no source ("File not found");
//  - COPY never prompts: /Y and /-Y are accepted and change nothing.
// It stops at the first failure. Appends its messages, each ended by CR
// LF, to `output`, the count line last, and returns whether every file was
// copied.
bool RunCopy(std::string_view arguments, FileSystem& files, std::string& output);

}  // namespace taviko
