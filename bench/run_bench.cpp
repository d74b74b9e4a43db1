// The comparison sheet as its users run it: the whole glyphmere-sheet
// process, started, run and waited for, on the demo fonts without a
// display. Each repetition is one process; the time is its wall time and
// peak_MB its peak resident size (getrusage of the child).
//
//   Run/default/jobs:J      the default run (both pictures), J workers
//   Run/1-96/jobs:J         --sizes 1-96, both pictures
//   Run/1-96 glyphs/jobs:J  --sizes 1-96 --only glyphs
//   WordList                10,000 lines of words made of the letters and
//                           points the demo fonts have, at 16 px, regular:
//                           the text table and the text picture, all
//                           cores (--only text --text-file)
//   TextPass/jobs:J         the text pass alone (shaping and measuring the
//                           built-in lines at the default sizes, both
//                           weights), in this process: the run's own time
//                           of the pass, with --only text
//   Sources/N               N sources named on the command line (--source,
//                           the demo's three families in turn, each with
//                           its bold file), the default sizes, both
//                           weights and both pictures, all cores; 5
//                           repetitions
//   Hebrew                  --chars hebrew on the six files, the default
//                           sizes, both weights and both pictures, all
//                           cores; 5 repetitions
//   Words/glyphmere         1,000 lines of words from hunspell-he's word
//                           list at 16 px, regular, on one job: the text
//                           picture only (--only text --text-file)
//   Words/hb-view           HarfBuzz's hb-view run once per source (the
//                           three regular faces) on the same lines at 16 px,
//                           one PNG each; skipped without hb-view or the
//                           word list (packages libharfbuzz-bin, hunspell-he)
//
// J is 1, 8 and the machine's cores. After the runs it prints, from the
// medians, how many times faster 8 jobs are than 1, and how the time of 8
// sources compares with 3 sources' (the goal: at most 8/3 x 1.15), and the
// word list's time against hb-view's (the goal: at most 1.5 times).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sheet/cli/options.h"
#include "sheet/draw/compose.h"
#include "sheet/run.h"
#include "sheet/text/picture.h"
#include "sheet/text/shape.h"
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

// Runs the sheet program (or, with `sheet` false, the program and
// arguments given) in `folder` and waits for it; standard output (the
// summary) goes nowhere.
Outcome RunProgram(const std::string& folder,
                   const std::vector<std::string>& arguments,
                   bool sheet = true) {
  std::vector<std::string> words;
  if (sheet) words.push_back(GLYPHMERE_SHEET);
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

// Numbers below n in a fixed order, the same on every run, so that a
// generated word list is the same list each time it is measured.
class Sequence {
 public:
  explicit Sequence(uint32_t seed) : state_(seed) {}
  uint32_t operator()(uint32_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % n;
  }

 private:
  uint32_t state_;
};

// A word list of `count` lines, two to four words of two to six letters
// each, from the Hebrew letters (U+05D0 to U+05EA) that the demo set's
// "Win" regular face maps, every other letter given one of the points
// (U+05B0 to U+05BC) it maps; a fixed sequence, so every run has the same
// list.
std::string WordList(size_t count) {
  std::vector<char32_t> letters, points;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) == 0 &&
      FT_New_Face(library, support::DemoFonts().files[0][0].c_str(), 0,
                  &face) == 0) {
    for (char32_t c = 0x05D0; c <= 0x05EA; c++)
      if (FT_Get_Char_Index(face, c) != 0) letters.push_back(c);
    for (char32_t c = 0x05B0; c <= 0x05BC; c++)
      if (FT_Get_Char_Index(face, c) != 0) points.push_back(c);
    FT_Done_Face(face);
  }
  if (library != nullptr) FT_Done_FreeType(library);
  if (letters.empty()) return "";
  auto utf8 = [](char32_t c, std::string* out) {
    // The Hebrew block is two bytes in UTF-8.
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  };
  Sequence next(12345);
  std::string list;
  for (size_t line = 0; line < count; line++) {
    int words = 2 + static_cast<int>(next(3));
    for (int w = 0; w < words; w++) {
      if (w > 0) list += ' ';
      int length = 2 + static_cast<int>(next(5));
      for (int l = 0; l < length; l++) {
        utf8(letters[next(static_cast<uint32_t>(letters.size()))], &list);
        if (!points.empty() && next(2) == 0)
          utf8(points[next(static_cast<uint32_t>(points.size()))], &list);
      }
    }
    list += '\n';
  }
  return list;
}

// Hunspell's Hebrew word list, as Debian installs it.
constexpr char kHunspellHebrew[] = "/usr/share/hunspell/he_IL.dic";

// `count` lines of two to four words from hunspell-he's list (each entry's
// word, before its flags), only those made wholly of the Hebrew letters the
// demo set's "Win" regular face maps; a fixed sequence, so every run has the
// same lines. Empty when the list cannot be read.
std::string HunspellLines(size_t count) {
  std::ifstream in(kHunspellHebrew, std::ios::binary);
  if (!in) return "";
  std::vector<bool> mapped(0x05EB - 0x05D0, false);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) == 0 &&
      FT_New_Face(library, support::DemoFonts().files[0][0].c_str(), 0,
                  &face) == 0) {
    for (char32_t c = 0x05D0; c <= 0x05EA; c++)
      mapped[c - 0x05D0] = FT_Get_Char_Index(face, c) != 0;
    FT_Done_Face(face);
  }
  if (library != nullptr) FT_Done_FreeType(library);
  std::vector<std::string> words;
  std::string entry;
  // The first line is the entry count; the list is about 470,000 lines.
  while (words.size() < 1000000 && std::getline(in, entry)) {
    std::string word = entry.substr(0, entry.find('/'));
    bool hebrew = word.size() >= 4 && word.size() % 2 == 0;
    for (size_t i = 0; hebrew && i < word.size(); i += 2) {
      // U+05D0 to U+05EA are D7 90 to D7 AA in UTF-8.
      unsigned char lead = static_cast<unsigned char>(word[i]);
      unsigned char trail = static_cast<unsigned char>(word[i + 1]);
      hebrew = lead == 0xD7 && trail >= 0x90 && trail <= 0xAA &&
               mapped[trail - 0x90];
    }
    if (hebrew) words.push_back(word);
  }
  if (words.empty()) return "";
  Sequence next(4321);
  std::string lines;
  for (size_t line = 0; line < count; line++) {
    int per_line = 2 + static_cast<int>(next(3));
    for (int w = 0; w < per_line; w++) {
      if (w > 0) lines += ' ';
      lines += words[next(static_cast<uint32_t>(words.size()))];
    }
    lines += '\n';
  }
  return lines;
}

// hb-view's path on PATH, or empty.
std::string FindHbView() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::string candidate = folder + "/hb-view";
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

// The word list's file in the demo folder, written once.
std::string WordsFile() {
  static const std::string path = [] {
    std::string lines = HunspellLines(1000);
    if (lines.empty()) return std::string();
    std::string file = DemoFolder() + "/hunspell-words.txt";
    std::ofstream out(file, std::ios::binary);
    out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    return out ? file : std::string();
  }();
  return path;
}

std::vector<double> words_ours, words_hb_view;

void BM_WordsOurs(benchmark::State& state) {
  std::string words = WordsFile();
  if (words.empty()) {
    state.SkipWithError("no word list (package hunspell-he)");
    return;
  }
  for (auto _ : state) {
    Outcome outcome = RunProgram(
        DemoFolder(),
        {"--only", "text", "--text-file", words, "--sizes", "16", "--weight",
         "regular", "--jobs", "1", "--text-out", "hunspell-words.png"});
    if (!outcome.ok) {
      state.SkipWithError("glyphmere-sheet failed");
      return;
    }
    state.SetIterationTime(outcome.seconds);
    words_ours.push_back(outcome.seconds);
  }
}

void BM_WordsHbView(benchmark::State& state) {
  std::string words = WordsFile();
  std::string hb_view = FindHbView();
  if (words.empty() || hb_view.empty()) {
    state.SkipWithError(
        "no word list or no hb-view (packages hunspell-he, "
        "libharfbuzz-bin)");
    return;
  }
  const support::FontSet& demo = support::DemoFonts();
  for (auto _ : state) {
    double seconds = 0;
    for (int s = 0; s < 3; s++) {
      Outcome outcome =
          RunProgram(DemoFolder(),
                     {hb_view, "--font-size=16", "--text-file=" + words,
                      "--output-format=png",
                      "--output-file=hb-view-" + std::to_string(s) + ".png",
                      demo.files[s][0]},
                     false);
      if (!outcome.ok) {
        state.SkipWithError("hb-view failed");
        return;
      }
      seconds += outcome.seconds;
    }
    state.SetIterationTime(seconds);
    words_hb_view.push_back(seconds);
  }
}

void BM_WordList(benchmark::State& state) {
  std::string folder = DemoFolder();
  std::string list = WordList(10000);
  if (list.empty()) {
    state.SkipWithError("the demo font has no Hebrew letters");
    return;
  }
  std::string path = folder + "/words.txt";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr ||
      std::fwrite(list.data(), 1, list.size(), file) != list.size()) {
    if (file != nullptr) std::fclose(file);
    state.SkipWithError("cannot write the word list");
    return;
  }
  std::fclose(file);
  double peak = 0;
  for (auto _ : state) {
    Outcome outcome =
        RunProgram(folder, {"--only", "text", "--text-file", path, "--sizes",
                            "16", "--weight", "regular", "--text-csv",
                            "words.csv", "--text-out", "words.png"});
    if (!outcome.ok) {
      state.SkipWithError("the word list's table or picture failed");
      return;
    }
    state.SetIterationTime(outcome.seconds);
    peak = std::max(peak, outcome.peak_mb);
  }
  state.counters["peak_MB"] = peak;
}

// The text pass's own time in the run (Timings::text), by jobs.
std::map<int, std::vector<double>> text_pass;

void BM_TextPass(benchmark::State& state) {
  int jobs = static_cast<int>(state.range(0));
  sheet::Options options;
  std::string error;
  const char* arguments[] = {"glyphmere-sheet", "--only", "text"};
  if (!sheet::ParseOptions(3, arguments, &options, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  options.jobs = jobs;
  options.dir = DemoFolder();
  options.text_out = options.dir + "/text.png";
  for (auto _ : state) {
    sheet::Timings timings;
    if (sheet::MakeSheet(options, &timings, true) != 0) {
      state.SkipWithError("the text picture could not be made");
      return;
    }
    state.SetIterationTime(timings.text);
    text_pass[jobs].push_back(timings.text);
  }
}

// Runs the sheet on the demo folder once an iteration, each process's time
// the iteration's (and kept in `times` when given), its peak memory the
// benchmark's peak_MB.
void TimeRuns(benchmark::State& state,
              const std::vector<std::string>& arguments,
              std::vector<double>* times = nullptr) {
  double peak = 0;
  for (auto _ : state) {
    Outcome outcome = RunProgram(DemoFolder(), arguments);
    if (!outcome.ok) {
      state.SkipWithError("glyphmere-sheet failed");
      return;
    }
    state.SetIterationTime(outcome.seconds);
    peak = std::max(peak, outcome.peak_mb);
    if (times != nullptr) times->push_back(outcome.seconds);
  }
  state.counters["peak_MB"] = peak;
}

// Each Sources/N run's times, by N.
std::map<int, std::vector<double>> source_times;

void BM_Sources(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const support::FontSet& demo = support::DemoFonts();
  std::vector<std::string> arguments;
  for (int s = 0; s < count; s++)
    arguments.insert(
        arguments.end(),
        {"--source", "s" + std::to_string(s + 1) + "=" + demo.files[s % 3][0] +
                         "," + demo.files[s % 3][1]});
  TimeRuns(state, arguments, &source_times[count]);
}

void BM_Hebrew(benchmark::State& state) {
  TimeRuns(state, {"--chars", "hebrew"});
}

// Every process's time, by run and jobs, for the ratios at the end.
std::map<std::pair<int, int>, std::vector<double>> times;

void BM_Run(benchmark::State& state, int run, int jobs) {
  std::vector<std::string> arguments = kRuns[run].arguments;
  arguments.push_back("--jobs");
  arguments.push_back(std::to_string(jobs));
  TimeRuns(state, arguments, &times[{run, jobs}]);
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
  benchmark::RegisterBenchmark("WordList", BM_WordList)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(3)
      ->Unit(benchmark::kMillisecond);
  for (int j : jobs)
    benchmark::RegisterBenchmark("TextPass", BM_TextPass)
        ->Arg(j)
        ->ArgName("jobs")
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond);
  for (int count : {3, 8})
    benchmark::RegisterBenchmark("Sources", BM_Sources)
        ->Arg(count)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Hebrew", BM_Hebrew)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(5)
      ->Unit(benchmark::kMillisecond);
  // In turn, so that both see the same load.
  for (int round = 0; round < 5; round++) {
    benchmark::RegisterBenchmark("Words/glyphmere", BM_WordsOurs)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Words/hb-view", BM_WordsHbView)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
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
  double one = Median(text_pass[1]), eight = Median(text_pass[8]);
  if (one != 0 && eight != 0)
    std::printf("%-14s %10.3f %10.3f %8.2f\n", "text pass", one, eight,
                one / eight);
  double ours = Median(words_ours), hb = Median(words_hb_view);
  if (ours != 0 && hb != 0)
    std::printf(
        "\n1,000 hunspell lines at 16 px, one job: %.3f s, hb-view once per "
        "source %.3f s: %.2f times (goal at most 1.50)\n",
        ours, hb, ours / hb);
  double three = Median(source_times[3]), all = Median(source_times[8]);
  if (three != 0 && all != 0)
    std::printf(
        "\n8 sources %.3f s, 3 sources %.3f s: %.2f times (goal at "
        "most %.2f)\n",
        all, three, all / three, 8.0 / 3 * 1.15);
  return 0;
}
