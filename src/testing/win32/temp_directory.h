/*
 * Makes a fresh directory under the user's temporary path on construction and deletes the whole
 * tree on destruction. The helpers take names relative to it and turn them into native paths
 * through Path. If the directory cannot be made, a test failure is recorded, path_ stays empty and
 * the destructor removes nothing.
 */
#pragma once

// A scratch directory for Windows platform tests, with helpers to make
// entries in it; removed with everything in it at the end of the test.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/dos_names.h"
#include "platform/win32/support.h"

namespace taviko {

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  // The destructor deletes the tree, so a copy would remove it while the other object still uses
  // it.
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // The native path ("C:\users\me\Temp\TT1A2B").
  const std::wstring& path() const { return path_; }
  std::wstring Path(const std::wstring& name) const { return path_ + L"\\" + name; }
  // The directory's DOS path in its short form, code page 437, ending in a
  // backslash ("C:\USERS\ME\TEMP\TT1A2B\").
  std::string DosPath() const;

  void File(const std::wstring& name, const std::string& content = "x",
            DWORD attributes = FILE_ATTRIBUTE_NORMAL);
  void Directory(const std::wstring& name);
  bool Exists(const std::wstring& name) const;
  std::string Content(const std::wstring& name) const;

 private:
  std::wstring path_;
};

namespace temp_directory_detail {

// Works depth first, because RemoveDirectoryW takes only empty directories. Errors are ignored, so
// an entry that cannot be deleted leaves its parents behind too.
inline void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring child = path + L"\\" + name;
      // Windows refuses to delete read-only entries, which File can create, so the attributes are
      // reset first. The directory test below uses the attributes that the search returned.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(child);
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &entry));
    // An open search handle would keep the directory in use, so it is closed before the removal.
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

}  // namespace temp_directory_detail

inline TempDirectory::TempDirectory() {
  wchar_t base[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, base);
  EXPECT_GT(length, 0u);
  std::wstring root(base, length);
  if (!root.empty() && root.back() == L'\\') root.pop_back();
  // A valid 8.3 name, so that the directory is seen as itself.
  for (unsigned attempt = GetTickCount() ^ GetCurrentProcessId();; ++attempt) {
    wchar_t name[16];
    // TT and six hex digits fill the eight characters exactly: attempt 0x12AB34CD is masked to
    // AB34CD and gives TTAB34CD.
    swprintf(name, 16, L"TT%06X", attempt & 0xFFFFFFu);
    std::wstring candidate = root + L"\\" + name;
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    // Only a name already taken is worth another attempt; with other errors the loop would never
    // end.
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      ADD_FAILURE() << "cannot make a scratch directory, error " << GetLastError();
      return;
    }
  }
}

inline TempDirectory::~TempDirectory() {
  if (!path_.empty()) temp_directory_detail::RemoveTree(path_);
}

inline std::string TempDirectory::DosPath() const {
  std::vector<wchar_t> short_form(MAX_PATH + 1);
  // The path must exist for this call. On success the length leaves out the terminating null, so
  // it fits the view below.
  DWORD length = GetShortPathNameW(path_.c_str(), short_form.data(), MAX_PATH + 1);
  EXPECT_GT(length, 0u);
  return FoldName(WideToCp437(std::wstring_view(short_form.data(), length))) + "\\";
}

inline void TempDirectory::File(const std::wstring& name, const std::string& content,
                                DWORD attributes) {
  // Replaces the content of an existing file but does not create parent directories; those need
  // Directory first, one level per call.
  UniqueHandle file(CreateFileW(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file.valid());
  DWORD written = 0;
  ASSERT_TRUE(
      WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
  file.Close();
  if (attributes != FILE_ATTRIBUTE_NORMAL) {
    ASSERT_TRUE(SetFileAttributesW(Path(name).c_str(), attributes));
  }
}

inline void TempDirectory::Directory(const std::wstring& name) {
  ASSERT_TRUE(CreateDirectoryW(Path(name).c_str(), nullptr));
}

inline bool TempDirectory::Exists(const std::wstring& name) const {
  return GetFileAttributesW(Path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string TempDirectory::Content(const std::wstring& name) const {
  UniqueHandle file(CreateFileW(Path(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string content;
  char buffer[512];
  DWORD got = 0;
  // At the end of the file ReadFile succeeds with 0 bytes: 1200 bytes arrive as 512, 512 and 176,
  // then 0 stops the loop. A file that cannot be opened gives "", just like an empty one.
  while (file.valid() && ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
    content.append(buffer, got);
  return content;
}

}  // namespace taviko
