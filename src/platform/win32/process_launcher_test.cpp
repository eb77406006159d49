#include "platform/process_launcher.h"

#include <gtest/gtest.h>

#include "platform/environment.h"
#include "testing/win32/temp_directory.h"

namespace taviko {
namespace {

// The stand-in child built beside the test binary.
std::string RecorderPath() {
  wchar_t own[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH + 1);
  std::wstring path(own, length);
  return WideToUtf8(path.substr(0, path.find_last_of(L'\\') + 1) + L"taviko_stand_in.exe");
}

class HostLauncherTest : public ::testing::Test {
 protected:
  // Runs the recorder with an argument text and TAVIKO_RECORD_EXTRA=extra;
  // its record: the command tail it saw, a line feed, the extra value.
  std::string Record(const std::string& argument_text, const std::string& extra) {
    std::vector<std::string> environment = {
        "TAVIKO_RECORD=" + WideToUtf8(dir_.Path(L"RECORD.TXT")),
        "TAVIKO_RECORD_EXTRA=" + extra,
    };
    EXPECT_EQ(launcher_->Run(RecorderPath(), argument_text, environment), LaunchResult::kRan);
    return dir_.Content(L"RECORD.TXT");
  }

  TempDirectory dir_;
  std::unique_ptr<ProcessLauncher> launcher_ = OpenHostLauncher();
};

TEST_F(HostLauncherTest, TheChildGetsTheArgumentTextExactlyAndTheGivenEnvironment) {
  EXPECT_EQ(Record("/C COPY A.TXT B.TXT", "one"), "/C COPY A.TXT B.TXT\none");
  EXPECT_EQ(Record("/C  \"A B\"  \\\"C\\ ", "two words"), "/C  \"A B\"  \\\"C\\ \ntwo words");
  EXPECT_EQ(Record("/C COPY \x81.TXT", "x"), "/C COPY \x81.TXT\nx");
}

TEST_F(HostLauncherTest, TheExitStatusOfAProgramThatRanIsReported) {
  // With nothing to do the stand-in ends with status 2.
  LaunchOutcome outcome = launcher_->Run(RecorderPath(), "/C X", {});
  EXPECT_EQ(outcome, LaunchResult::kRan);
  EXPECT_EQ(outcome.exit_status, 2);
  EXPECT_EQ(Record("/C X", "ok"), "/C X\nok");
}

TEST_F(HostLauncherTest, AProgramThatCannotStartIsToldApart) {
  std::string missing = WideToUtf8(dir_.Path(L"NONE.EXE"));
  EXPECT_EQ(launcher_->Run(missing, "/C X", {}), LaunchResult::kCannotStart);
  dir_.File(L"NOTPROG.EXE", "not a program");
  EXPECT_EQ(launcher_->Run(WideToUtf8(dir_.Path(L"NOTPROG.EXE")), "/C X", {}),
            LaunchResult::kCannotStart);
  EXPECT_EQ(launcher_->Run(RecorderPath(), std::string("/C A\0B", 6), {}),
            LaunchResult::kCannotStart);
}

TEST_F(HostLauncherTest, TheProcessEnvironmentGoesOnUnchanged) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"TAVIKO_RECORD", dir_.Path(L"RECORD.TXT").c_str()));
  // A value with a character code page 437 lacks reaches the child as it was.
  ASSERT_TRUE(SetEnvironmentVariableW(L"taviko_record_extra", L"Zhe \x0416"));
  std::vector<std::string> environment = EnvironmentStrings();
  SetEnvironmentVariableW(L"TAVIKO_RECORD", nullptr);
  SetEnvironmentVariableW(L"taviko_record_extra", nullptr);
  EXPECT_NE(std::find(environment.begin(), environment.end(), "TAVIKO_RECORD_EXTRA=Zhe ?"),
            environment.end());

  EXPECT_EQ(launcher_->Run(RecorderPath(), "/C", environment), LaunchResult::kRan);
  // The recorder reads it back in its own (ANSI) code page: not "?" from
  // the conversion, whatever the code page makes of the letter.
  std::string record = dir_.Content(L"RECORD.TXT");
  EXPECT_EQ(record.substr(0, 3), "/C\n");
  EXPECT_EQ(record.substr(3, 4), "Zhe ");
}

}  // namespace
}  // namespace taviko
