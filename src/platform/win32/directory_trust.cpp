#include "platform/directory_trust.h"

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/win32/directory_acl.h"
#include "platform/win32/support.h"

namespace taviko {
namespace {

// Whether this process acts with every right: it is SYSTEM, or its token
// has the Administrators group enabled (an elevated administrator).
bool IsElevated() {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                0, 0, 0, 0, &administrators))
    return false;
  BOOL member = FALSE;
  if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
  FreeSid(administrators);
  if (member) return true;
  PSID system = nullptr;
  if (!AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system))
    return false;
  if (!CheckTokenMembership(nullptr, system, &member)) member = FALSE;
  FreeSid(system);
  return member != FALSE;
}

// The SID of this process's own account ("S-1-5-21-..."); "" when it
// cannot be had.
std::string RunAccount() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "";
  UniqueHandle owned(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return "";
  LPSTR text = nullptr;
  if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
    return "";
  std::string sid(text);
  LocalFree(text);
  return sid;
}

// The directories from the drive's root down to `path` ("C:\BBS\ART":
// "C:\", "C:\BBS", "C:\BBS\ART").
std::vector<std::wstring> DirectoriesDownTo(const std::wstring& path) {
  std::vector<std::wstring> directories;
  std::size_t root_end = path.find_first_of(L"\\/", path.rfind(L':') == 1 ? 2 : 0);
  if (root_end == std::wstring::npos) return {path};
  directories.push_back(path.substr(0, root_end + 1));
  for (std::size_t at = path.find_first_of(L"\\/", root_end + 1);;
       at = path.find_first_of(L"\\/", at + 1)) {
    std::wstring upto = path.substr(0, at);
    if (upto.size() > directories.back().size() && upto.back() != L'\\' && upto.back() != L'/')
      directories.push_back(upto);
    if (at == std::wstring::npos) break;
  }
  return directories;
}

std::optional<DirectoryRefusal> WeighOne(const std::wstring& directory,
                                         const std::string& run_account, ACCESS_MASK weighed) {
  std::string shown = WideToUtf8(directory);
  // The directory itself, opened without following a reparse point.
  UniqueHandle handle(CreateFileW(
      directory.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!handle.valid() ||
      GetSecurityInfo(handle.get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                      nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return DirectoryRefusal{shown, "its access list cannot be read",
                            "check that it exists and that administrators may read its "
                            "permissions",
                            "an elevated run"};
  std::optional<std::string> writer = NonAdministratorWriter(descriptor, run_account, weighed);
  LocalFree(descriptor);
  if (!writer) return std::nullopt;
  return DirectoryRefusal{
      shown, JoinParts({*writer, " may add or remove names in it"}),
      JoinParts({"remove that right (icacls \"", shown, "\" /remove:g \"", *writer,
                 "\" or /inheritance:r), or run it without elevation as the account that owns "
                 "the files"}),
      "an elevated run"};
}

class WindowsDirectoryTrust final : public DirectoryTrust {
 public:
  WindowsDirectoryTrust() : elevated_(IsElevated()) {
    if (elevated_) run_account_ = RunAccount();
  }
  bool Applies() override { return elevated_; }
  // Windows matches names without regard to case itself: the directories
  // on the way must only keep their names, the one the run acts in must
  // take no new ones from anyone but an administrator.
  std::optional<DirectoryRefusal> Weigh(const std::string& host_path, int) override {
    if (!elevated_) return std::nullopt;
    std::vector<std::wstring> directories = DirectoriesDownTo(Utf8ToWide(host_path));
    for (std::size_t i = 0; i < directories.size(); ++i) {
      bool acted_in = i + 1 == directories.size();
      if (auto refusal = WeighOne(directories[i], run_account_,
                                  acted_in ? kNameChangingAccess : kNameReplacingAccess))
        return refusal;
    }
    return std::nullopt;
  }

 private:
  bool elevated_;
  std::string run_account_;
};

}  // namespace

std::unique_ptr<DirectoryTrust> OpenDirectoryTrust() {
  return std::make_unique<WindowsDirectoryTrust>();
}

}  // namespace taviko
