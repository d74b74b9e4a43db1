// What a paint costs against what FreeType alone costs for the same glyph,
// and whether the program's memory stays flat over many steps.
//
//   DoPaint/S       the painter on a 1920 x 1080 surface, all 52 characters
//                   at S px, for the "Win" regular face of the demo set
//   FreeType/S      FreeType's own chain for the same glyphs: set the size,
//                   walk the charmaps, look up, load, render
//   Repaint         one step to the next character in a maximised-size
//                   window: the click, the erase, the paint and presenting
//                   it through the toolkit (offscreen)
//
// After the runs it prints DoPaint / FreeType per size: the share of a
// paint that is our own work (fill, conversion, copy, outline).
//
//   glyphmere_bench --memory   instead of the benchmarks: the resident
//                              memory before and after 10,000, 50,000 and
//                              100,000 steps with ">" in the real dialog
#include <benchmark/benchmark.h>
#include <dlgs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Glyphmere.h"
#include "dialog/dialog.h"
#include "platform/extensions/surface_dc.h"
#include "support/support.h"

namespace {

namespace testing = glyphmere::testing;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
const int kSizes[] = {20, 100, 320, 1000, 2000, 4000};

HWND the_dialog;
std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);

void BM_DoPaint(benchmark::State& state) {
  int size = int(state.range(0));
  SetDlgItemInt(the_dialog, edt1, UINT(size), TRUE);
  glyphmere::PixelSurface surface{pixels.data(), kWidth, kHeight, kWidth};
  HDC dc = glyphmere::CreateSurfaceDC(surface);
  for (auto _ : state) {
    for (ich = 0; ich < cchText; ich++) DoPaint(the_dialog, dc);
    benchmark::ClobberMemory();
  }
  glyphmere::DeleteSurfaceDC(dc);
  ich = 0;
}

void BM_FreeType(benchmark::State& state) {
  int size = int(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < cchText; i++) {
      support::FreeTypeGlyph(win_face, size, szText[i]);
      benchmark::DoNotOptimize(win_face->glyph->bitmap.buffer);
    }
  }
}

// One step with ">", from the click until the toolkit has handled the
// repaint it asked for. At the last character the index goes back to the
// start, so that every step moves.
void Step(HWND dialog) {
  if (ich + 1 >= cchText) ich = 0;
  testing::Click(GetDlgItem(dialog, psh2));
  support::Settle();
}

// Steps in a 1920 x 1080 window, at the fitted size 832 px.
void BM_Repaint(benchmark::State& state) {
  support::ShowView(the_dialog, kWidth, kHeight, {0, false, 25});
  std::vector<double> steps;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Step(the_dialog);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    state.SetIterationTime(seconds);
    steps.push_back(seconds);
  }
  std::sort(steps.begin(), steps.end());
  if (!steps.empty())
    state.counters["median_ms"] = steps[steps.size() / 2] * 1e3;
  state.counters["size_px"] =
      double(GetDlgItemInt(the_dialog, edt1, nullptr, TRUE));
}

// Keeps the real times of the paired runs to print their ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nDoPaint / FreeType (goal: 1.5 or less)\n");
    for (int size : kSizes) {
      auto paint = times_.find("BM_DoPaint/px:" + std::to_string(size));
      auto chain = times_.find("BM_FreeType/px:" + std::to_string(size));
      if (paint == times_.end() || chain == times_.end() || chain->second <= 0)
        continue;
      std::printf("  %5d px  %.2f\n", size, paint->second / chain->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

// Resident memory in KiB: the second field of /proc/self/statm, in pages.
long ResidentKib() {
  long pages_total = 0, pages_resident = -1;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  if (std::fscanf(statm, "%ld %ld", &pages_total, &pages_resident) != 2)
    pages_resident = -1;
  std::fclose(statm);
  return pages_resident < 0 ? -1
                            : pages_resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// 100,000 steps with ">" in the dialog at the size it opens with, the
// resident memory printed before and at 10,000, 50,000 and 100,000.
void MeasureMemory(HWND dialog) {
  const int marks[] = {10000, 50000, 100000};
  long before = ResidentKib();
  std::printf("resident memory over steps with \">\"\n");
  std::printf("  %7d steps  %8ld KiB\n", 0, before);
  int steps = 0;
  auto start = std::chrono::steady_clock::now();
  for (int mark : marks) {
    for (; steps < mark; steps++) Step(dialog);
    long now = ResidentKib();
    std::printf("  %7d steps  %8ld KiB  (%+ld KiB)\n", steps, now,
                now - before);
    std::fflush(stdout);
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  std::printf("  %.3f ms per step\n", seconds * 1e3 / steps);
}

}  // namespace

static void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("px");
  for (int size : kSizes) benchmark->Arg(size);
}

BENCHMARK(BM_DoPaint)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeType)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  bool memory = argc == 2 && std::strcmp(argv[1], "--memory") == 0;
  if (!memory) benchmark::Initialize(&argc, argv);
  if (!support::OpenFaces(support::DemoFonts())) {
    std::fprintf(stderr, "cannot open the demo fonts\n");
    return 1;
  }
  RatioReporter reporter;
  bool ran = support::WithProgramDialog([&](HWND dialog) {
    if (memory) {
      MeasureMemory(dialog);
      return;
    }
    the_dialog = dialog;
    support::ResizeView(dialog, kWidth, kHeight);
    benchmark::RunSpecifiedBenchmarks(&reporter);
  });
  if (!memory && ran) reporter.PrintRatios();
  support::CloseFaces();
  return ran ? 0 : 1;
}
