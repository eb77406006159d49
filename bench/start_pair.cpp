// Times two commands as whole processes, alternated: A, B, A, B, ... REPS
// times each after a few untimed pairs, each started with posix_spawn in
// the current directory with standard input, output and error on the null
// device, and waited for. Prints one line of microseconds and ratios:
//
//   A_MEDIAN A_Q1 A_Q3 B_MEDIAN B_Q1 B_Q3 RATIO_MEDIAN RATIO_Q1 RATIO_Q3
//
// where each ratio is that of one pair (A's time over the B started right
// after it), so that a load that comes and goes weighs on both sides.
//
//   start_pair REPS PROGRAM [ARGUMENT...] -- PROGRAM [ARGUMENT...]
//
// A command that cannot be started, or ends with a status other than 0,
// ends the measurement with exit status 1.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

double NowMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The microseconds one run of argv takes, or a negative number when it
// cannot start or does not end with status 0.
double TimeOnce(char** argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t pid = 0;
  double start = NowMicroseconds();
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  int status = 0;
  if (failed == 0 && waitpid(pid, &status, 0) != pid) failed = 1;
  double end = NowMicroseconds();
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return end - start;
}

// The value at the quarter `quarter` (1, 2 or 3) of the sorted values.
double Quartile(std::vector<double> values, int quarter) {
  std::sort(values.begin(), values.end());
  std::size_t index = (values.size() - 1) * static_cast<std::size_t>(quarter) / 4;
  return values[index];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: start_pair REPS PROGRAM [ARGUMENT...] -- PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  int reps = std::atoi(argv[1]);
  char** first = argv + 2;
  char** second = first;
  while (*second != nullptr && std::strcmp(*second, "--") != 0) ++second;
  if (reps < 1 || *second == nullptr || second == first || second[1] == nullptr) {
    std::fputs("start_pair: REPS must be 1 or more, and both commands given\n", stderr);
    return 2;
  }
  *second++ = nullptr;
  std::vector<double> a, b, ratios;
  constexpr int kWarmUpPairs = 5;
  for (int i = -kWarmUpPairs; i < reps; ++i) {
    double time_a = TimeOnce(first);
    double time_b = TimeOnce(second);
    if (time_a < 0 || time_b < 0) {
      std::fprintf(stderr, "start_pair: %s did not run to a status of 0\n",
                   time_a < 0 ? first[0] : second[0]);
      return 1;
    }
    if (i < 0) continue;
    a.push_back(time_a);
    b.push_back(time_b);
    ratios.push_back(time_a / time_b);
  }
  std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.3f %.3f %.3f\n", Quartile(a, 2), Quartile(a, 1),
              Quartile(a, 3), Quartile(b, 2), Quartile(b, 1), Quartile(b, 3), Quartile(ratios, 2),
              Quartile(ratios, 1), Quartile(ratios, 3));
  return 0;
}
