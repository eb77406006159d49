/*
 * Finds who, besides administrators and the run's own account, holds any of the weighed rights on
 * a directory. Entries are tested in list order, and the first that passes the filters with
 * another account's SID decides the answer. A descriptor or list that cannot be read counts as
 * open to Everyone.
 */
#include "platform/win32/directory_acl.h"

#include <sddl.h>

#include <memory>

namespace taviko {
namespace {

// The SID in Windows' string form ("S-1-5-32-545"); "" if it cannot be had.
std::string SidText(PSID sid) {
  LPSTR text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return "";
  std::string result(text);
  LocalFree(text);
  return result;
}

// Accounts that are administrators, or the system itself.
bool IsAdministrator(const std::string& sid) {
  return sid == "S-1-5-32-544"  // BUILTIN\Administrators
         || sid == "S-1-5-18"   // SYSTEM
         || sid == "S-1-3-0"    // CREATOR OWNER: replaced by the creator on what is made
         || sid.rfind("S-1-5-80-956008885-", 0) == 0;  // NT SERVICE\TrustedInstaller
}

std::string Named(const std::string& sid) {
  if (sid == "S-1-5-32-545") return "Users";
  if (sid == "S-1-5-11") return "Authenticated Users";
  if (sid == "S-1-1-0") return "Everyone";
  return sid;
}

}  // namespace

std::optional<std::string> NonAdministratorWriter(PSECURITY_DESCRIPTOR descriptor,
                                                  std::string_view run_account,
                                                  ACCESS_MASK weighed) {
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  if (!descriptor || !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
    return "Everyone";
  // An empty list differs from a NULL one: it grants nothing, so the loop finds no entry and the
  // result is nullopt.
  if (!present || !dacl) return "Everyone";
  ACL_SIZE_INFORMATION size{};
  if (!GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) return "Everyone";
  for (DWORD i = 0; i < size.AceCount; ++i) {
    LPVOID entry = nullptr;
    if (!GetAce(dacl, i, &entry)) continue;
    auto* header = static_cast<ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    if ((header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    // One shared bit is enough: 0x1200a9 has none of kNameChangingAccess, 0x1301bf has several.
    if ((allowed->Mask & weighed) == 0) continue;
    std::string sid = SidText(&allowed->SidStart);
    // A failed conversion gives "", which still counts as a writer; without the empty() test it
    // would match an unset run account.
    if (!IsAdministrator(sid) && (run_account.empty() || sid != run_account)) return Named(sid);
  }
  return std::nullopt;
}

}  // namespace taviko
