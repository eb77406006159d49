/*
 * Checks when LocalLocksNote speaks and when it stays silent, using probes that record or count
 * the host paths they are asked about.
 */
#include "rotation/lock_note.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/memory_file_system.h"

namespace taviko {
namespace {

// Slots beyond the given extensions get "N/A" and so take no part; an empty list leaves no slot in
// use.
RunConfig ConfigOf(const std::string& base_path, std::vector<const char*> extensions) {
  RunConfig config;
  config.base_path = base_path;
  for (std::size_t i = 0; i < config.slots.size(); ++i)
    config.slots[i].extension = i < extensions.size() ? extensions[i] : "N/A";
  return config;
}

TEST(LocalLocksNoteTest, NamesTheFirstDirectoryWhoseLocksStayLocalOnce) {
  MemoryFileSystem files;
  files.AddDirectory("C:\\ART");
  std::vector<std::string> asked;
  // Claims local locks for whatever it is asked, so the number of questions depends on
  // LocalLocksNote alone.
  LockReachProbe sshfs = [&](const std::string& host) -> std::optional<std::string> {
    asked.push_back(host);
    return std::string("sshfs");
  };
  std::string note = LocalLocksNote(ConfigOf("C:\\ART\\LOGO", {"ANS", "TXT", "N/A"}), files, sshfs);
  // The first 42 characters cover the directory, the probe's answer and the start of the fixed
  // text.
  EXPECT_EQ(note.substr(0, 42), "C:\\ART\\ is on sshfs, whose locks do not re");
  // One directory for both slots, asked about once.
  EXPECT_EQ(asked.size(), 1u);
}

TEST(LocalLocksNoteTest, SaysNothingWhereLocksReachOrNothingIsAsked) {
  MemoryFileSystem files;
  files.AddDirectory("C:\\ART");
  LockReachProbe reaches = [](const std::string&) { return std::optional<std::string>(); };
  int calls = 0;
  // Would produce a note if it were called, so an empty result and a count of 0 together show that
  // it was not.
  LockReachProbe counted = [&](const std::string&) {
    ++calls;
    return std::optional<std::string>("sshfs");
  };
  EXPECT_EQ(LocalLocksNote(ConfigOf("C:\\ART\\LOGO", {"ANS"}), files, reaches), "");
  EXPECT_EQ(LocalLocksNote(ConfigOf("C:\\ART\\LOGO", {"ANS"}), files, LockReachProbe()), "");
  // No slot in use, a directory that does not exist, a name that breaks the
  // rules: nothing to ask about.
  EXPECT_EQ(LocalLocksNote(ConfigOf("C:\\ART\\LOGO", {}), files, counted), "");
  EXPECT_EQ(LocalLocksNote(ConfigOf("C:\\NONE\\LOGO", {"ANS"}), files, counted), "");
  // The name rules raise an error for "A|T", and the note must swallow it.
  EXPECT_EQ(LocalLocksNote(ConfigOf("C:\\A|T\\LOGO", {"ANS"}), files, counted), "");
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace taviko
