// The comparison sheet as its users run it: the whole glyphmere-sheet
// process, started, run and waited for, on the demo fonts without a
// display. Each repetition is one process; the time is its wall time and
// peak_MB its peak resident size (getrusage of the child).
//
//   Run/default/jobs:J    the default run, J worker threads
//   Run/1-96/jobs:J       --sizes 1-96, both pictures
//   Run/1-96 glyphs/jobs:J  --sizes 1-96 --only glyphs
//
// J is 1, 8 and the machine's cores. After the runs it prints, from the
// medians, how many times faster 8 jobs are than 1.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/support.h"

namespace {

// A folder with the demo fonts under the six local names.
std::string DemoFolder() {
  static const std::string folder = [] {
    std::string path = std::filesystem::temp_directory_path() /
                       ("glyphmere-run-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    const support::FontSet& demo = support::DemoFonts();
    const support::FontSet& names = support::LocalNames();
    for (int s = 0; s < 3; s++)
      for (int b = 0; b < 2; b++)
        std::filesystem::copy_file(
            demo.files[s][b], path + "/" + names.files[s][b],
            std::filesystem::copy_options::overwrite_existing);
    return path;
  }();
  return folder;
}

struct Runs {
  const char* name;
  std::vector<std::string> arguments;
};

// clang-format off
const Runs kRuns[] = {
    {"default", {}},
    {"1-96", {"--sizes", "1-96"}},
    {"1-96 glyphs", {"--sizes", "1-96", "--only", "glyphs"}},
};
// clang-format on

struct Outcome {
  bool ok = false;
  double seconds = 0;
  double peak_mb = 0;
};

// Runs the program in `folder` with `arguments` and waits for it; standard
// output (the summary) goes nowhere.
Outcome RunProgram(const std::string& folder,
                   const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {GLYPHMERE_SHEET};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    // Headless, as on a build server.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Outcome outcome;
  if (child < 0) return outcome;
  int status = 0;
  rusage usage = {};
  if (wait4(child, &status, 0, &usage) != child) return outcome;
  outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  outcome.peak_mb = usage.ru_maxrss / 1024.0;  // KiB
  return outcome;
}

// Every process's time, by run and jobs, for the ratios at the end.
std::map<std::pair<int, int>, std::vector<double>> times;

void BM_Run(benchmark::State& state, int run, int jobs) {
  std::vector<std::string> arguments = kRuns[run].arguments;
  arguments.push_back("--jobs");
  arguments.push_back(std::to_string(jobs));
  double peak = 0;
  for (auto _ : state) {
    Outcome outcome = RunProgram(DemoFolder(), arguments);
    if (!outcome.ok) {
      state.SkipWithError("glyphmere-sheet failed");
      return;
    }
    state.SetIterationTime(outcome.seconds);
    peak = std::max(peak, outcome.peak_mb);
    times[{run, jobs}].push_back(outcome.seconds);
  }
  state.counters["peak_MB"] = peak;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  std::vector<int> jobs = {1, 8};
  if (cores != 1 && cores != 8) jobs.push_back(cores);
  for (int run = 0; run < static_cast<int>(std::size(kRuns)); run++)
    for (int j : jobs)
      benchmark::RegisterBenchmark(
          (std::string("Run/") + kRuns[run].name + "/jobs:" + std::to_string(j))
              .c_str(),
          BM_Run, run, j)
          ->UseManualTime()
          ->Iterations(1)
          ->Repetitions(3)
          ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(DemoFolder());

  std::printf("\n%-14s %10s %10s %8s\n", "run", "1 job s", "8 jobs s",
              "speed-up");
  for (int run = 0; run < static_cast<int>(std::size(kRuns)); run++) {
    double one = Median(times[{run, 1}]), eight = Median(times[{run, 8}]);
    if (one == 0 || eight == 0) continue;
    std::printf("%-14s %10.3f %10.3f %8.2f\n", kRuns[run].name, one, eight,
                one / eight);
  }
  return 0;
}
