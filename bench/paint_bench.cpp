// What a paint costs against what FreeType alone costs for the same glyph.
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
#include <benchmark/benchmark.h>
#include <dlgs.h>

#include <QAbstractButton>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Glyphmere.h"
#include "dialog/dialog.h"
#include "dialog_testing.h"
#include "view_harness.h"

namespace {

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
  FT_UInt size = FT_UInt(state.range(0));
  FT_Face face = win_face;
  for (auto _ : state) {
    for (int i = 0; i < cchText; i++) {
      FT_Set_Pixel_Sizes(face, 0, size);
      for (int c = 0; c < face->num_charmaps; c++) {
        FT_Encoding encoding = face->charmaps[c]->encoding;
        if (encoding == FT_ENCODING_UNICODE ||
            encoding == FT_ENCODING_MS_SYMBOL) {
          FT_Set_Charmap(face, face->charmaps[c]);
          break;
        }
      }
      FT_UInt index = FT_Get_Char_Index(face, FT_ULong(WORD(szText[i])));
      if (index == 0)
        index = FT_Get_Char_Index(face, FT_ULong(WORD(szText[i])) + 0xF000);
      if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0)
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
}

// One step with ">" in a 1920 x 1080 window, timed from the click until the
// toolkit has the new picture.
void BM_Repaint(benchmark::State& state) {
  QWidget* window = glyphmere::testing::WidgetOf(the_dialog);
  auto* next = static_cast<QAbstractButton*>(
      glyphmere::testing::WidgetOf(GetDlgItem(the_dialog, psh2)));
  // A resize away and back, so that the size box holds the fitted size
  // again (832 px) whatever the runs before typed into it.
  harness::Show(the_dialog, kWidth - 1, kHeight, {0, false, 25});
  harness::Show(the_dialog, kWidth, kHeight, {0, false, 25});
  std::vector<double> steps;
  for (auto _ : state) {
    if (ich + 1 >= cchText) ich = 0;
    auto start = std::chrono::steady_clock::now();
    next->click();
    window->repaint();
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

}  // namespace

static void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("px");
  for (int size : kSizes) benchmark->Arg(size);
}

BENCHMARK(BM_DoPaint)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeType)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!test_faces::OpenFaces(harness::kDemoFonts)) {
    std::fprintf(stderr, "cannot open the demo fonts\n");
    return 1;
  }
  RatioReporter reporter;
  harness::WithDialog([&](HWND dialog) {
    the_dialog = dialog;
    harness::Show(dialog, kWidth, kHeight, {0, false, 0});
    benchmark::RunSpecifiedBenchmarks(&reporter);
  });
  reporter.PrintRatios();
  test_faces::CloseFaces();
  return 0;
}
