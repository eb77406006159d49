#include "platform/name_owner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace taviko {
namespace {

const std::string& HostOfThisMachine() {
  static const std::string host = [] {
    struct utsname names {};
    return HostForNames(uname(&names) == 0 ? names.nodename : "");
  }();
  return host;
}

// The start of a small file of /proc (no streams: taviko-command carries
// none).
std::string ProcText(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t n;
  while (text.size() < (1 << 16) && (n = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

// The decimal number at the start of `text` (after blanks); nullopt when
// there is none.
std::optional<std::int64_t> LeadingNumber(const char* text) {
  while (*text == ' ') ++text;
  if (*text < '0' || *text > '9') return std::nullopt;
  std::int64_t value = 0;
  for (; *text >= '0' && *text <= '9' && value < (std::int64_t{1} << 58); ++text)
    value = value * 10 + (*text - '0');
  return value;
}

// When the machine started, seconds since 1970; nullopt where /proc does
// not tell.
std::optional<std::int64_t> BootTime() {
  static const std::optional<std::int64_t> boot = []() -> std::optional<std::int64_t> {
    std::string text = ProcText("/proc/stat");
    std::size_t at = text.find("\nbtime ");
    if (at == std::string::npos) return std::nullopt;
    return LeadingNumber(text.c_str() + at + 7);
  }();
  return boot;
}

// When a process started, seconds since 1970, from /proc/<pid>/stat (its
// 22nd field, in clock ticks since the boot: Linux gives them in its
// USER_HZ, 100 a second, whatever the kernel's own tick).
std::optional<std::int64_t> StartOf(std::uint64_t pid) {
  constexpr std::int64_t kTicksPerSecond = 100;
  std::optional<std::int64_t> boot = BootTime();
  if (!boot) return std::nullopt;
  std::string line = ProcText("/proc/" + std::to_string(pid) + "/stat");
  // The command name, in parentheses, may hold blanks: fields are counted
  // after its closing parenthesis (field 2).
  std::size_t at = line.rfind(')');
  if (at == std::string::npos) return std::nullopt;
  for (int number = 2; number < 22; ++number) {
    at = line.find(' ', at + 1);
    if (at == std::string::npos) return std::nullopt;
  }
  std::optional<std::int64_t> ticks = LeadingNumber(line.c_str() + at + 1);
  if (!ticks) return std::nullopt;
  return *boot + *ticks / kTicksPerSecond;
}

ProcessFacts AskProcess(std::uint64_t pid) {
  ProcessFacts facts;
  if (pid == 0 || pid > static_cast<std::uint64_t>(INT32_MAX)) return facts;  // no such number here
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
    facts.exists = false;
    return facts;
  }
  facts.started = StartOf(pid);
  return facts;
}

}  // namespace

std::int64_t SecondsNow() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec);
}

NameOwner ThisProcessOwner() {
  return NameOwner{HostOfThisMachine(), static_cast<std::uint64_t>(getpid()), SecondsNow()};
}

std::string RandomNamePart() {
  static constexpr char kLetters[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  unsigned char noise[6] = {};
  if (getrandom(noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) {
    // No randomness to be had yet (early at boot): the clock and the
    // process make the name; a name that is taken is passed over.
    static unsigned counter = 0;
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) * 2654435761u ^
                             static_cast<unsigned long long>(getpid()) << 20 ^ ++counter;
    for (unsigned char& byte : noise) {
      byte = static_cast<unsigned char>(mix);
      mix = mix >> 8 | mix << 56;
    }
  }
  std::string part;
  for (unsigned char byte : noise) part += kLetters[byte % (sizeof kLetters - 1)];
  return part;
}

OwnerState JudgeOwnerHere(const std::optional<NameOwner>& owner, std::int64_t changed) {
  OwnerJudge judge{HostOfThisMachine(), static_cast<std::uint64_t>(getpid()), SecondsNow(),
                   AskProcess};
  return JudgeOwner(owner, changed, judge);
}

}  // namespace taviko
