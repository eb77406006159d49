// The floor of a 5-slot run: the durable work a rotation cannot do without,
// and nothing else. For each of the extensions given, in the current
// directory: delete welcome.EXT, start a trivial static child (this program
// with "--child") and wait for it, copy one of welcome1.EXT to welcome3.EXT
// into a temporary file with copy_file_range, flush the file and the
// directory, and rename the temporary file onto welcome.EXT.
//
//   floor EXT...        (built with -static; bench/compare.sh builds it)
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern char** environ;

namespace {

bool StartTrivialChild(const char* self) {
  char child_switch[] = "--child";
  char* argv[] = {const_cast<char*>(self), child_switch, nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool CopyDurably(const std::string& source, const std::string& target, int directory) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat status {};
  fstat(in, &status);
  std::string temporary = target + ".floor-tmp";
  int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    close(in);
    return false;
  }
  off_t left = status.st_size;
  bool ok = true;
  while (ok && left > 0) {
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
    ok = n > 0;
    left -= n;
  }
  ok = ok && fsync(out) == 0;
  close(out);
  close(in);
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  return ok && fsync(directory) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--child") return 0;
  int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return 1;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned pick = static_cast<unsigned>(now.tv_nsec);
  int failures = 0;
  for (int i = 1; i < argc; ++i) {
    std::string extension = argv[i];
    std::string live = "welcome." + extension;
    unlink(live.c_str());
    pick = pick * 1103515245u + 12345u;
    std::string variant = "welcome" + std::to_string(1 + (pick >> 16) % 3) + "." + extension;
    if (!StartTrivialChild("/proc/self/exe") || !CopyDurably(variant, live, directory)) {
      std::fprintf(stderr, "floor: %s not replaced\n", live.c_str());
      ++failures;
    }
  }
  close(directory);
  return failures == 0 ? 0 : 1;
}
