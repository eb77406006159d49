/*
 * Checks the Win32 file system against a real temporary directory. A fixture fills the directory
 * with ordinary, read-only, hidden, system and long-named files before each test; the tests then
 * call the FileSystem interface with DOS paths and check the outcome behind its back with raw
 * Win32 calls or the directory helper. Expected failures are compared by error kind. Files with
 * made-up owners in their names play the part of other programs, living or gone.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/dos_names.h"
#include "base/run_error.h"
#include "platform/kept_names.h"
#include "platform/name_owner.h"
#include "platform/safe_replace.h"
#include "platform/win32/support.h"
#include "testing/kind_of.h"
#include "testing/win32/temp_directory.h"

namespace taviko {
namespace {

// Windows promises no order for directory entries, so lists are compared sorted.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The short name Windows gave an entry, upper case.
std::string ShortName(const TempDirectory& dir, const std::wstring& name) {
  wchar_t short_form[MAX_PATH + 1] = {};
  DWORD length = GetShortPathNameW(dir.Path(name).c_str(), short_form, MAX_PATH + 1);
  std::wstring_view full(short_form, length);
  return FoldName(WideToCp437(full.substr(full.find_last_of(L'\\') + 1)));
}

// The long form of an existing path, upper case.
std::string LongForm(const std::wstring& path) {
  wchar_t long_form[MAX_PATH + 1] = {};
  DWORD length = GetLongPathNameW(path.c_str(), long_form, MAX_PATH + 1);
  return FoldName(WideToCp437(std::wstring_view(long_form, length)));
}

// Gives each test a fresh directory and a file system of its own. Most entries share the extension
// TXT and differ in attribute, letter case or length of name, so a missing or surplus name in a
// listing points to the rule that failed.
class HostFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.File(L"A.TXT", "alpha");
    dir_.File(L"b.txt", "beta");
    dir_.File(L"R.TXT", "read only", FILE_ATTRIBUTE_READONLY);
    dir_.File(L"H.TXT", "hidden", FILE_ATTRIBUTE_HIDDEN);
    dir_.File(L"S.TXT", "system", FILE_ATTRIBUTE_SYSTEM);
    dir_.File(L"Long file name.txt", "long");
    dir_.File(L"C.DAT", "other");
    dir_.Directory(L"D.TXT");
  }

  TempDirectory dir_;
  std::unique_ptr<FileSystem> files_ = OpenHostFileSystem();
};

TEST_F(HostFileSystemTest, FindsOrdinaryFilesByTheirShortNames) {
  std::string long_name = ShortName(dir_, L"Long file name.txt");
  // Where the volume makes no short names, GetShortPathNameW gives the long name back, and the
  // test stops here instead of comparing lists that cannot match.
  ASSERT_TRUE(PlainDosName(long_name)) << long_name;
  std::vector<std::string> expected = {"A.TXT", "B.TXT", long_name, "R.TXT"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Sorted(files_->FindFiles(dir_.DosPath() + "*.TXT")), expected);
  // One character before the dot is wanted, which leaves out the short name of the long file.
  // D.TXT, H.TXT and S.TXT fit the pattern but are dropped for their attributes.
  EXPECT_EQ(Sorted(files_->FindFiles(dir_.DosPath() + "?.T?T")),
            (std::vector<std::string>{"A.TXT", "B.TXT", "R.TXT"}));
  EXPECT_EQ(files_->FindFiles(dir_.DosPath() + "c.dat"), std::vector<std::string>{"C.DAT"});
  EXPECT_EQ(files_->FindFiles(dir_.DosPath() + long_name), std::vector<std::string>{long_name});
}

TEST_F(HostFileSystemTest, FindsNothingForHiddenSystemDirectoriesOrMissingPlaces) {
  // The last pattern is empty, so the path is the bare directory and FindFiles returns before
  // searching. "NODIR\*.*" fails in FindFirstFileW, which also gives an empty list and no error.
  for (std::string pattern : {"H.TXT", "S.TXT", "D.TXT", "NONE.TXT", "NODIR\\*.*", ""})
    EXPECT_TRUE(files_->FindFiles(dir_.DosPath() + pattern).empty()) << pattern;
}

TEST_F(HostFileSystemTest, DeletesAndTellsAccessDenialsApart) {
  files_->Delete(dir_.DosPath() + "A.TXT");
  EXPECT_FALSE(dir_.Exists(L"A.TXT"));
  files_->Delete(dir_.DosPath() + ShortName(dir_, L"Long file name.txt"));
  EXPECT_FALSE(dir_.Exists(L"Long file name.txt"));

  EXPECT_EQ(KindOf([&] { files_->Delete(dir_.DosPath() + "R.TXT"); }),
            ErrorKind::kPathFileAccessError);
  EXPECT_TRUE(dir_.Exists(L"R.TXT"));
  EXPECT_EQ(KindOf([&] { files_->Delete(dir_.DosPath() + "NONE.TXT"); }), ErrorKind::kFileNotFound);
  // A missing directory is reported as a missing file when deleting, unlike when opening, where it
  // is a path error.
  EXPECT_EQ(KindOf([&] { files_->Delete(dir_.DosPath() + "NODIR\\A.TXT"); }),
            ErrorKind::kFileNotFound);
}

TEST_F(HostFileSystemTest, OpensForReadingAndKeepsOthersFromReading) {
  std::unique_ptr<ReadStream> stream = files_->OpenForReading(dir_.DosPath() + "a.txt");
  EXPECT_FALSE(stream->IsDevice());
  // This reader shares both reading and writing, so the refusal comes from the stream, which was
  // opened with write sharing alone.
  UniqueHandle reader(CreateFileW(dir_.Path(L"A.TXT").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
  EXPECT_FALSE(reader.valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  char buffer[16];
  std::string content;
  // Five bytes in steps of three come as 3, 2 and then 0, which ends the loop.
  for (std::size_t n; (n = stream->Read(buffer, 3)) > 0;) content.append(buffer, n);
  EXPECT_EQ(content, "alpha");
  stream->Close();
  // The stream object still exists here, so it is Close that let the file go.
  UniqueHandle after(CreateFileW(dir_.Path(L"A.TXT").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(after.valid());
}

TEST_F(HostFileSystemTest, OpenFailuresNeverCreateAFile) {
  EXPECT_EQ(KindOf([&] { files_->OpenForReading(dir_.DosPath() + "NEW.TXT"); }),
            ErrorKind::kFileNotFound);
  EXPECT_FALSE(dir_.Exists(L"NEW.TXT"));
  EXPECT_EQ(KindOf([&] { files_->OpenForReading(dir_.DosPath() + "NODIR\\NEW.TXT"); }),
            ErrorKind::kPathNotFound);
  EXPECT_EQ(KindOf([&] { files_->OpenForReading(dir_.DosPath() + "D.TXT"); }),
            ErrorKind::kPathFileAccessError);
  // NUL opens without an error; it is the check of the file type that refuses it.
  EXPECT_EQ(KindOf([&] { files_->OpenForReading(dir_.DosPath() + "NUL"); }),
            ErrorKind::kPathFileAccessError);
}

TEST_F(HostFileSystemTest, CurrentDriveAndDirectoryInShortForm) {
  wchar_t saved[MAX_PATH + 1] = {};
  GetCurrentDirectoryW(MAX_PATH + 1, saved);
  ASSERT_TRUE(SetCurrentDirectoryW(dir_.path().c_str()));
  std::string dos = dir_.DosPath();
  char drive = files_->CurrentDrive();
  std::string directory = files_->CurrentDirectory(drive);
  // The current directory belongs to the whole process, so it is restored before the checks that
  // follow.
  SetCurrentDirectoryW(saved);

  EXPECT_EQ(std::string(1, drive), dos.substr(0, 1));
  // The DOS path ends in a backslash: for "C:\TMP\", 7 characters long, this takes 3 from position
  // 3, "TMP", as CurrentDirectory gives no outer backslashes.
  EXPECT_EQ(directory, dos.substr(3, dos.size() - 4));
  EXPECT_TRUE(files_->DriveExists(drive));
  EXPECT_TRUE(files_->DriveExists(static_cast<char>(drive - 'A' + 'a')));
  DWORD drives = GetLogicalDrives();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // The first letter without a drive is enough; on a machine with 26 drives nothing is checked.
    if ((drives >> (letter - 'A') & 1u) != 0) continue;
    EXPECT_FALSE(files_->DriveExists(letter)) << letter;
    EXPECT_EQ(KindOf([&] { files_->CurrentDirectory(letter); }), ErrorKind::kDeviceUnavailable);
    break;
  }
}

TEST_F(HostFileSystemTest, HostPathOfExistingEntriesOnly) {
  std::optional<std::string> host = files_->HostPath(dir_.DosPath() + "B.TXT");
  ASSERT_TRUE(host);
  // Both sides are brought to the long form, since the temporary directory may itself be reached
  // through a short name such as "ABCDEF~1".
  EXPECT_EQ(LongForm(Utf8ToWide(*host)), LongForm(dir_.Path(L"b.txt")));
  EXPECT_FALSE(files_->HostPath(dir_.DosPath() + "NONE.TXT"));
}

TEST_F(HostFileSystemTest, LooksAtEntriesByTheirDosNames) {
  std::string dos = dir_.DosPath();
  FileEntry b = files_->Look(dos + "B.TXT");
  EXPECT_EQ(b.kind, FileEntry::Kind::kFile);
  EXPECT_EQ(b.host_name, "b.txt");
  EXPECT_FALSE(b.read_only || b.hidden);
  FileEntry long_name = files_->Look(dos + ShortName(dir_, L"Long file name.txt"));
  EXPECT_EQ(long_name.host_name, "Long file name.txt");
  EXPECT_NE(long_name.identity, b.identity);
  EXPECT_EQ(files_->Look(dos + "b.txt").identity, b.identity);
  EXPECT_TRUE(files_->Look(dos + "R.TXT").read_only);
  EXPECT_TRUE(files_->Look(dos + "H.TXT").hidden);
  EXPECT_TRUE(files_->Look(dos + "S.TXT").hidden);
  EXPECT_EQ(files_->Look(dos + "D.TXT").kind, FileEntry::Kind::kDirectory);
  EXPECT_EQ(files_->Look(dos).kind, FileEntry::Kind::kDirectory);
  EXPECT_EQ(files_->Look(dos + "NONE.TXT").kind, FileEntry::Kind::kNone);
  EXPECT_EQ(files_->Look(dos + "*.TXT").kind, FileEntry::Kind::kNone);
}

// A process number no process can have (Windows gives multiples of four).
constexpr std::uint64_t kNoProcess = 4294967291ULL;

TEST_F(HostFileSystemTest, WritesACopySafelyAndRemovesLeftTemporaryFiles) {
  std::string dos = dir_.DosPath();
  NameOwner me = ThisProcessOwner();
  // An impossible process number on this host can be proved dead, so WriteCopy clears this file
  // away. The owner on another host cannot be checked from here, and its file has to stay.
  std::wstring stale = Utf8ToWide(TemporaryName({me.host, kNoProcess, me.made}, "Stale1"));
  std::wstring away = Utf8ToWide(TemporaryName({"another-host", 8, me.made - 3600}, "Away01"));
  dir_.File(stale, "left by a killed copy", FILE_ATTRIBUTE_HIDDEN);
  dir_.File(away, "being written elsewhere", FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(files_->WriteCopy(dos, "joined.txt", {dos + "A.TXT", dos + "B.TXT"}),
            WriteOutcome::kDone);
  EXPECT_EQ(dir_.Content(L"joined.txt"), "alphabeta");
  EXPECT_FALSE(dir_.Exists(stale)) << "its owner is gone";
  EXPECT_TRUE(dir_.Exists(away)) << "its owner may still write it";
  // Removed by hand, as the search for leftover temporary names at the end would find it.
  DeleteFileW(dir_.Path(away).c_str());
  EXPECT_FALSE(files_->Look(dos + "JOINED.TXT").hidden);
  EXPECT_EQ(files_->WriteCopy(dos, "b.txt", {dos + "C.DAT"}), WriteOutcome::kDone);
  EXPECT_EQ(dir_.Content(L"b.txt"), "other");
  EXPECT_EQ(files_->WriteCopy(dos, "R.TXT", {dos + "A.TXT"}), WriteOutcome::kAccessDenied);
  EXPECT_EQ(dir_.Content(L"R.TXT"), "read only");
  EXPECT_EQ(files_->WriteCopy(dos, "x.txt", {dos + "NONE.TXT"}), WriteOutcome::kSourceUnreadable);
  EXPECT_EQ(files_->WriteCopy(dos, "x.txt", {dos + "D.TXT"}), WriteOutcome::kSourceUnreadable);
  EXPECT_FALSE(dir_.Exists(L"x.txt"));
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileW(dir_.Path(L".taviko-copy-*").c_str(), &entry);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a temporary file is left";
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

// A kept file carries its owner in its name and is hidden; it is put back
// only into an empty name, and only another file there lets it go; one a
// killed program left is taken only once its owner is gone.
TEST_F(HostFileSystemTest, KeepsUnderAnOwnedNameAndSettlesByTheOwner) {
  std::string dos = dir_.DosPath();
  KeepResult kept = files_->Keep(dos + "A.TXT");
  ASSERT_EQ(kept.kind, KeepResult::Kind::kKept) << kept.why;
  std::optional<KeptName> parsed = ParseKeptName(kept.kept.hidden_name);
  ASSERT_TRUE(parsed && parsed->owner) << kept.kept.hidden_name;
  EXPECT_EQ(parsed->original, "A.TXT");
  EXPECT_EQ(parsed->owner->pid, GetCurrentProcessId());
  std::wstring kept_name = Utf8ToWide(kept.kept.hidden_name);
  EXPECT_NE(GetFileAttributesW(dir_.Path(kept_name).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(files_->Keep(dos + "R.TXT").kind, KeepResult::Kind::kDenied);
  // The owner of the file just kept is this live process, so LeftOverKept has to leave it alone.
  EXPECT_TRUE(files_->LeftOverKept(dos + "*.*").empty()) << "this program's own";

  // A directory under the old name blocks the return but is not a new file, so the outcome differs
  // from kNameTaken further down. The kept file waits and can be put back once the directory is
  // gone.
  dir_.Directory(L"A.TXT");
  PutBackResult blocked = files_->PutBack(kept.kept);
  EXPECT_EQ(blocked.outcome, PutBackOutcome::kNameBlocked);
  EXPECT_EQ(blocked.why, "its name holds a directory");
  RemoveDirectoryW(dir_.Path(L"A.TXT").c_str());
  EXPECT_EQ(files_->PutBack(kept.kept).outcome, PutBackOutcome::kPutBack);
  EXPECT_EQ(dir_.Content(L"A.TXT"), "alpha");
  EXPECT_EQ(GetFileAttributesW(dir_.Path(L"A.TXT").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

  kept = files_->Keep(dos + "A.TXT");
  ASSERT_EQ(kept.kind, KeepResult::Kind::kKept);
  dir_.File(L"A.TXT", "new");
  // A file that took the name meanwhile gives this outcome, after which RemoveKept must clear the
  // kept one away.
  EXPECT_EQ(files_->PutBack(kept.kept).outcome, PutBackOutcome::kNameTaken);
  files_->RemoveKept(kept.kept);
  EXPECT_FALSE(dir_.Exists(Utf8ToWide(kept.kept.hidden_name)));

  NameOwner me = ThisProcessOwner();
  std::wstring gone = Utf8ToWide(KeptHostName("C.DAT", {me.host, kNoProcess, me.made}, "Gone01"));
  std::wstring away = Utf8ToWide(KeptHostName("b.txt", {"another-host", 8, me.made}, "Away01"));
  dir_.File(gone, "left", FILE_ATTRIBUTE_HIDDEN);
  dir_.File(away, "elsewhere", FILE_ATTRIBUTE_HIDDEN);
  // A second file system is used, so the result rests on the names found on the disk and not on
  // anything files_ did before.
  std::vector<KeptFile> left = OpenHostFileSystem()->LeftOverKept(dos + "*.*");
  // One of the two planted files comes back, the one whose process cannot exist. Stopping here
  // also keeps left[0] from being read on an empty list.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].hidden_name, WideToUtf8(gone));
}

}  // namespace
}  // namespace taviko
