#include "platform/host_file_facts.h"

#include <string>

#include "platform/win32/support.h"

namespace taviko {
namespace {

bool EndsWithNoCase(const std::string& text, const char* ending) {
  std::string tail(ending);
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = text[text.size() - tail.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

// What CreateProcess starts: a Windows image ("MZ" and, where its header
// points, "PE\0\0"), or a batch file, which it hands to cmd.exe. A DOS
// program (.COM, or an EXE without the PE header) is none.
bool StartsAsProgram(const std::string& host_path) {
  if (EndsWithNoCase(host_path, ".bat") || EndsWithNoCase(host_path, ".cmd")) return true;
  HANDLE opened = CreateFileW(Utf8ToWide(host_path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return false;
  UniqueHandle owner(opened);
  HANDLE file = owner.get();
  unsigned char header[64] = {};
  DWORD got = 0;
  bool pe = ReadFile(file, header, sizeof header, &got, nullptr) && got == sizeof header &&
            header[0] == 'M' && header[1] == 'Z';
  if (pe) {
    unsigned char signature[4] = {};
    LONG offset = static_cast<LONG>(header[60] | (header[61] << 8) | (header[62] << 16) |
                                    (static_cast<unsigned>(header[63]) << 24));
    pe = SetFilePointer(file, offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
         ReadFile(file, signature, sizeof signature, &got, nullptr) && got == sizeof signature &&
         signature[0] == 'P' && signature[1] == 'E' && signature[2] == 0 && signature[3] == 0;
  }
  return pe;
}

}  // namespace

HostFileFacts FactsOfHostPath(const std::string& host_path) {
  HostFileFacts facts;
  if (host_path.empty()) return facts;
  DWORD attributes = GetFileAttributesW(Utf8ToWide(host_path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return facts;
  facts.exists = true;
  facts.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.regular = !facts.directory && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
  facts.read_only = facts.regular && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  facts.executable = facts.regular && StartsAsProgram(host_path);
  // Windows grants deletion by access lists that a report cannot weigh
  // without trying: the read-only attribute is what refuses it here.
  facts.parent_writable = true;
  return facts;
}

}  // namespace taviko
