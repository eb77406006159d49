#include "platform/host_file_facts.h"
#include "platform/support_win32.h"

namespace taviko {

HostFileFacts FactsOfHostPath(const std::string& host_path) {
  HostFileFacts facts;
  if (host_path.empty()) return facts;
  DWORD attributes = GetFileAttributesW(Utf8ToWide(host_path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return facts;
  facts.exists = true;
  facts.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.regular = !facts.directory && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
  facts.read_only = facts.regular && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  facts.executable = facts.regular;
  // Windows grants deletion by access lists that a report cannot weigh
  // without trying: the read-only attribute is what refuses it here.
  facts.parent_writable = true;
  return facts;
}

}  // namespace taviko
