/*
 * Supplies the owner and random parts for the names of kept and temporary files, and judges
 * whether the owner read from such a name still runs. ThisProcessOwner and JudgeOwnerHere draw on
 * the same cached host name, process id and clock, so both sides of the comparison are formed
 * alike. _CRT_RAND_S must be defined before stdlib.h is included, or rand_s is not declared.
 */
#define _CRT_RAND_S
#include "platform/name_owner.h"

#include <stdlib.h>
#include <windows.h>

#include "platform/win32/kept_files.h"
#include "platform/win32/support.h"

namespace taviko {

// A FILETIME counts 100-nanosecond steps from 1601, ten million to the second. 116444736000000000
// becomes 11644473600 seconds and so 0; earlier times come out negative, as the subtraction is
// signed.
std::int64_t UnixSeconds(const FILETIME& time) {
  ULARGE_INTEGER value{};
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  constexpr std::uint64_t kFrom1601 = 11644473600ULL;
  return static_cast<std::int64_t>(value.QuadPart / 10000000ULL) -
         static_cast<std::int64_t>(kFrom1601);
}

namespace {

const std::string& HostOfThisMachine() {
  static const std::string host = [] {
    wchar_t name[256] = {};
    DWORD size = 256;
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) {
      // The failed call may have changed `size`, so it is set again; if both calls fail,
      // HostForNames gets an empty text.
      size = 256;
      if (!GetComputerNameW(name, &size)) size = 0;
    }
    return HostForNames(WideToUtf8(std::wstring_view(name, size)));
  }();
  return host;
}

ProcessFacts AskProcess(std::uint64_t pid) {
  ProcessFacts facts;
  // Without this test the cast would cut the number short: 0x100000004 would ask about process 4.
  if (pid > 0xFFFFFFFFULL) return facts;
  UniqueHandle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  if (!process.valid()) {
    // No such process; one of another account's is refused, not missing.
    facts.exists = GetLastError() != ERROR_INVALID_PARAMETER;
    return facts;
  }
  DWORD code = 0;
  // A process that has ended can still be opened while a handle to it remains, so its exit code is
  // asked too.
  if (GetExitCodeProcess(process.get(), &code) && code != STILL_ACTIVE) {
    facts.exists = false;
    return facts;
  }
  FILETIME created{}, exited{}, kernel{}, user{};
  if (GetProcessTimes(process.get(), &created, &exited, &kernel, &user))
    facts.started = UnixSeconds(created);
  return facts;
}

}  // namespace

std::int64_t SecondsNow() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return UnixSeconds(now);
}

NameOwner ThisProcessOwner() {
  return NameOwner{HostOfThisMachine(), GetCurrentProcessId(), SecondsNow()};
}

std::string RandomNamePart() {
  static constexpr char kLetters[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static unsigned counter = 0;
  LARGE_INTEGER ticks{};
  QueryPerformanceCounter(&ticks);
  // The seed serves only when rand_s fails; the counter sets apart calls made within one clock
  // tick.
  unsigned long long seed = static_cast<unsigned long long>(ticks.QuadPart) * 2654435761u ^
                            static_cast<unsigned long long>(GetCurrentProcessId()) << 20 ^
                            GetTickCount64() << 40 ^ ++counter;
  std::string part;
  for (int i = 0; i < 6; ++i) {
    unsigned noise = 0;
    if (rand_s(&noise) != 0) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      noise = static_cast<unsigned>(seed >> 33);
    }
    // The array's closing NUL is left out, giving 62 letters: noise 125 picks index 1.
    part += kLetters[noise % (sizeof kLetters - 1)];
  }
  return part;
}

OwnerState JudgeOwnerHere(const std::optional<NameOwner>& owner, std::int64_t changed) {
  OwnerJudge judge{HostOfThisMachine(), GetCurrentProcessId(), SecondsNow(), AskProcess};
  return JudgeOwner(owner, changed, judge);
}

}  // namespace taviko
