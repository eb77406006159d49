#include "platform/win32/directory_acl.h"

#include <gtest/gtest.h>
#include <sddl.h>

namespace taviko {
namespace {

// A security descriptor from its SDDL text, freed at the end.
class Descriptor {
 public:
  explicit Descriptor(const wchar_t* sddl) {
    EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1,
                                                                     &descriptor_, nullptr))
        << GetLastError();
  }
  ~Descriptor() { LocalFree(descriptor_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  PSECURITY_DESCRIPTOR get() const { return descriptor_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

TEST(DirectoryAclTest, OnlyAdministratorsMayChangeTheNamesInATrustedDirectory) {
  struct Case {
    const char* what;
    const wchar_t* sddl;
    std::optional<std::string> writer;
  };
  const Case cases[] = {
      {"administrators and SYSTEM in full, users read",
       L"O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)", std::nullopt},
      // What a folder made directly under C:\ gets by default.
      {"Authenticated Users may modify",
       L"O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1301bf;;;AU)(A;OICI;0x1200a9;;;BU)",
       "Authenticated Users"},
      {"Users may add files", L"O:BAD:(A;;FA;;;BA)(A;;0x2;;;BU)", "Users"},
      {"Users may add subdirectories", L"O:BAD:(A;;FA;;;BA)(A;;0x4;;;BU)", "Users"},
      {"Everyone may delete children", L"O:BAD:(A;;FA;;;BA)(A;;0x40;;;WD)", "Everyone"},
      {"Everyone generic write", L"O:BAD:(A;;GW;;;WD)", "Everyone"},
      {"an account may rewrite the list", L"O:BAD:(A;;WD;;;S-1-5-21-1-2-3-1001)",
       "S-1-5-21-1-2-3-1001"},
      {"an account in full", L"O:BAD:(A;;FA;;;S-1-5-21-1-2-3-1001)", "S-1-5-21-1-2-3-1001"},
      {"an account may only read", L"O:BAD:(A;;FR;;;S-1-5-21-1-2-3-1001)", std::nullopt},
      // C:\ itself: Authenticated Users may add subdirectories below, but
      // that right is only inherited by what is made inside.
      {"inherited only", L"O:SYD:(A;OICI;FA;;;BA)(A;OICIIO;0x1301bf;;;AU)", std::nullopt},
      {"CREATOR OWNER", L"O:BAD:(A;OICIIO;FA;;;CO)(A;;FA;;;CO)", std::nullopt},
      {"TrustedInstaller",
       L"O:BAD:(A;;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)",
       std::nullopt},
      {"a deny does not cancel a grant", L"O:BAD:(D;;0x2;;;BU)(A;;0x2;;;BU)", "Users"},
      {"no access list at all", L"O:BA", "Everyone"},
      {"an empty access list", L"O:BAD:", std::nullopt},
  };
  for (const Case& c : cases) {
    Descriptor descriptor(c.sddl);
    EXPECT_EQ(NonAdministratorWriter(descriptor.get()), c.writer) << c.what;
  }
  EXPECT_EQ(NonAdministratorWriter(nullptr), "Everyone");
  // C:\ as Windows sets it up: Authenticated Users may add subdirectories
  // to it, so no run acts in it, but nothing in it can be taken away or
  // replaced by them, so a run may pass it on the way.
  Descriptor drive_root(
      L"O:SYG:SYD:AI(A;OICIIO;SDGXGWGR;;;AU)(A;;LC;;;AU)(A;OICI;FA;;;SY)(A;OICIIO;GA;;;CO)"
      L"(A;OICI;0x1200a9;;;BU)(A;OICI;FA;;;BA)");
  EXPECT_EQ(NonAdministratorWriter(drive_root.get()), "Authenticated Users");
  EXPECT_EQ(NonAdministratorWriter(drive_root.get(), "", kNameReplacingAccess), std::nullopt);
  Descriptor deletes(L"O:BAD:(A;;0x40;;;BU)");
  EXPECT_EQ(NonAdministratorWriter(deletes.get(), "", kNameReplacingAccess), "Users");
  // The elevated run's own account is an administrator; another is not.
  Descriptor own(L"O:BAD:(A;;FA;;;S-1-5-21-1-2-3-1000)(A;;0x1200a9;;;BU)");
  EXPECT_EQ(NonAdministratorWriter(own.get(), "S-1-5-21-1-2-3-1000"), std::nullopt);
  EXPECT_EQ(NonAdministratorWriter(own.get(), "S-1-5-21-1-2-3-1001"), "S-1-5-21-1-2-3-1000");
}

}  // namespace
}  // namespace taviko
