#pragma once

#include <optional>
#include <string>

namespace taviko {

// Who owns a file and who besides its owner may write it, as the host says.
// Hosts without owners (Windows, DOS) give none.
struct FileOwnership {
  bool owner_is_root = false;    // user id 0
  bool owner_is_runner = false;  // the effective user of this process
  bool group_may_write = false;
  bool others_may_write = false;
  std::string owner;  // "user 1001"
};

// Why a file is not trusted to steer a run; kTrusted when it is.
enum class TrustProblem {
  kTrusted,
  kNotOwnedByRoot,       // the owner is another account
  kWritableByOthers,     // the group or others may write it
  kNotOwnedAndWritable,  // both
};

// A configuration file of a run whose effective user is root must be owned
// by root and writable by no one else, as logrotate demands; a run of any
// other user, and a host without owners (nullopt), trust every file.
TrustProblem ConfigFileTrust(const std::optional<FileOwnership>& ownership, bool runs_as_root);

// An interpreter that a run takes without being told (\COMMAND.COM without
// COMSPEC) runs with the run's rights: it must be owned by root or by the
// run's own user, and writable by no one else. A host without owners
// (nullopt) trusts it.
TrustProblem ImplicitProgramTrust(const std::optional<FileOwnership>& ownership);

// The reason and its fix in plain words, for a problem that is not
// kTrusted: "it is writable by group or others (chmod go-w /srv/x.cfg)".
// `host_path` is the file as the host names it, quoted for a shell where
// it needs it; `owners` says who may own it ("root", "root or the run's
// user").
std::string TrustReason(TrustProblem problem, const FileOwnership& ownership,
                        const std::string& host_path, const std::string& owners);

// Whether this process's effective user is root (always false where the
// host has no users).
bool RunsAsRoot();

// The owner and write permissions of the file at a host path. When the
// path is a symbolic link, the link's owner counts as well: a link that
// another account made gives that account as the owner. nullopt when the
// path cannot be looked at, or the host has no owners.
std::optional<FileOwnership> OwnershipOfHostPath(const std::string& host_path);

}  // namespace taviko
