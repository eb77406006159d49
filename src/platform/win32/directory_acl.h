#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace taviko {

// The access to a directory that lets whoever has it change the names in
// it: add a file, add a subdirectory, delete a child, or rewrite its
// access list or owner (and the generic rights that hold these).
inline constexpr ACCESS_MASK kNameChangingAccess = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY |
                                                   FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER |
                                                   GENERIC_WRITE | GENERIC_ALL;

// The access to a directory on the way to another that lets whoever has it
// take away or replace the names in it. Windows matches names without
// regard to case itself, so a name added beside them changes nothing on
// the way (C:\ lets Authenticated Users add subdirectories).
inline constexpr ACCESS_MASK kNameReplacingAccess =
    FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

// The directory rule over a directory's security descriptor, for a run
// that is elevated: nullopt when only administrators may change the names
// in it (the Administrators group, SYSTEM, TrustedInstaller; CREATOR OWNER
// is taken by what is made inside, not by the directory itself); else the
// first account that has any of the rights in `weighed`
// (kNameChangingAccess for the directory the run acts in,
// kNameReplacingAccess for those on the way), as Windows spells its SID ("S-1-5-11") or the
// well-known name for Users, Authenticated Users and Everyone. An access
// list that is missing (a NULL DACL) lets Everyone. Only the entries that
// apply to the directory itself count (not those only inherited by what
// is made inside); entries that deny are not weighed, so a grant is never
// taken as cancelled by one. Nothing fails.
std::optional<std::string> NonAdministratorWriter(PSECURITY_DESCRIPTOR descriptor,
                                                  std::string_view run_account = "",
                                                  ACCESS_MASK weighed = kNameChangingAccess);

}  // namespace taviko
