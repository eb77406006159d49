// Benchmarks of the paths whose cost grows with the input: the DOS view of a
// large directory (names, aliases, wildcard search) and the text screen's
// block writes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/dos_names.h"
#include "platform/byte_sink.h"
#include "platform/file_system.h"
#include "screen/status_layout.h"
#include "screen/text_screen.h"
#include "testing/memory_display.h"

namespace taviko {
namespace {

std::vector<std::string> HostNames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.push_back(i % 2 ? "welcome" + std::to_string(i) + ".ans"
                          : "Long Name " + std::to_string(i) + ".html");
  std::sort(names.begin(), names.end());
  return names;
}

void BM_AssignDosNames(benchmark::State& state) {
  std::vector<std::string> names = HostNames(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(AssignDosNames(names));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AssignDosNames)->Range(1000, 100000)->Complexity();

// A directory of `count` files; the search for one stem's files with a
// wildcard reads it once, keeping only the matches.
class LargeDirectory {
 public:
  explicit LargeDirectory(int count) {
    char pattern[] = "/tmp/taviko-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    for (int i = 0; i < count; ++i) std::ofstream(root_ + "/art" + std::to_string(i) + ".ans");
    std::ofstream(root_ + "/logo.ans");
    setenv("TAVIKO_DRIVES", ("C=" + root_).c_str(), 1);
  }
  ~LargeDirectory() { std::filesystem::remove_all(root_); }

 private:
  std::string root_;
};

void BM_FindFilesInLargeDirectory(benchmark::State& state) {
  LargeDirectory directory(static_cast<int>(state.range(0)));
  // A fresh view each time, as each process has: what it read is kept.
  for (auto _ : state) benchmark::DoNotOptimize(OpenHostFileSystem()->FindFiles("C:\\LOGO.*"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindFilesInLargeDirectory)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

class NullSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
  void Flush() override {}
};

void BM_DrawStatusFrame(benchmark::State& state) {
  MemoryDisplay display;
  NullSink sink;
  TextScreen screen(display, sink, true);
  screen.Open();
  for (auto _ : state) DrawStatusFrame(screen);
  state.counters["cell_writes"] =
      benchmark::Counter(display.PutCallCount(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawStatusFrame);

}  // namespace
}  // namespace taviko

BENCHMARK_MAIN();
