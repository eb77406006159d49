#pragma once

#include <optional>
#include <string_view>

#include "base/run_config.h"
#include "platform/directory_trust.h"
#include "platform/file_system.h"

namespace taviko {

// Weighs the directory that a name as a run writes it (relative or full)
// is in, with every directory above it: those the DOS view matches names
// in (for a relative name the current directory and each one below it on
// the way, for any other the drive's root and each one on the way) and the
// host's above them. A directory that does not exist yet is weighed by the
// nearest one above it that does. nullopt when all pass, when the rule
// does not apply, or when the name rules refuse the name (the run then
// does nothing with it). Never raises but for memory.
std::optional<DirectoryRefusal> WeighNameDirectory(std::string_view name, FileSystem& file_system,
                                                   DirectoryTrust& trust);

// Before a run keeps, deletes or copies anything: the directories of every
// slot in use, its live name and its first variant (the variants of an extension without a
// separator are all in one directory). The first refusal, or nullopt.
std::optional<DirectoryRefusal> WeighRunDirectories(const RunConfig& config,
                                                    FileSystem& file_system, DirectoryTrust& trust);

// Before the copies: the directory of each slot's chosen variant (which an
// extension with a separator puts in a directory of its own per number).
std::optional<DirectoryRefusal> WeighVariantDirectories(const RunConfig& config,
                                                        FileSystem& file_system,
                                                        DirectoryTrust& trust);

}  // namespace taviko
