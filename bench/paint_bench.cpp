// What a paint costs against what FreeType alone costs for the same glyph,
// and whether the program's memory stays flat over many steps.
//
//   DoPaint/S       the painter on a 1920 x 1080 surface, all 52 characters
//                   at S px, for the "Win" regular face of the demo set
//   FreeType/S      FreeType's own chain for the same glyphs: set the size,
//                   walk the charmaps, look up, load, render
//   Floor/S         that chain, then the fewest writes that leave the same
//                   picture on the surface: each visible pixel of the box,
//                   the glyph and the outline written once, with its final
//                   value, straight from FreeType's bitmap
//   PaintFloorPairs/S   DoPaint and the floor glyph by glyph in turn, each
//                   timed on its own, the two taking turns at going first,
//                   and the ratio of their sums
//   Repaint         one step to the next character in a maximised-size
//                   window: the click, the erase, the paint and presenting
//                   it through the toolkit (offscreen)
//
// After the runs it prints DoPaint / FreeType per size (the share of a paint
// that is our own work: fill, conversion, copy, outline) and DoPaint / Floor
// (what that work costs against what the picture cannot be made without).
// Before them it paints every glyph both ways and says so if the floor's
// picture is not the paint's.
//
//   glyphmere_bench --memory   instead of the benchmarks: the resident
//                              memory before and after 10,000, 50,000 and
//                              100,000 steps with ">" in the real dialog
#include <benchmark/benchmark.h>
#include <dlgs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Glyphmere.h"
#include "dialog/dialog.h"
#include "engine/geometry.h"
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

#if defined(__GNUC__)
#define FLOOR_LOOP __attribute__((noinline, aligned(64)))
#else
#define FLOOR_LOOP
#endif

// The floor's picture of the glyph in `slot` on a 32-bit surface: what
// DrawGlyph leaves there (the white advance box, the glyph image over it,
// the blue outline over both), each pixel inside the surface written once.
// The glyph's gray is the complement of FreeType's coverage.
class FloorPainter {
 public:
  FloorPainter(uint32_t* pixels, int width, int height, int stride)
      : pixels_(pixels), width_(width), height_(height), stride_(stride) {}

  // False for a bitmap that is not 8-bit coverage in 256 levels, which the
  // floor does not convert.
  bool Draw(FT_GlyphSlot slot, POINT origin, int size) {
    const FT_Bitmap& bitmap = slot->bitmap;
    bool image = bitmap.width > 0 && bitmap.rows > 0 && bitmap.buffer;
    if (image &&
        (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays != 256))
      return false;
    int advance = GetAdvancePixels(slot->advance.x);
    // The outline covers the box's first and last rows, its first column and
    // the column after its last: the box's own white is what lies inside.
    RECT outline = GetOutlineRect(origin, size, advance);
    POINT corner =
        GetGlyphImageOrigin(origin, slot->bitmap_left, slot->bitmap_top);
    int64_t glyph_top = corner.y;
    int64_t glyph_bottom = image ? glyph_top + bitmap.rows : glyph_top;
    glyph_left_ = corner.x;
    glyph_right_ = image ? glyph_left_ + bitmap.width : glyph_left_;
    bool box = outline.right > outline.left && outline.bottom > outline.top;

    int64_t first = std::min<int64_t>(box ? outline.top : glyph_top, glyph_top);
    int64_t last =
        std::max<int64_t>(box ? outline.bottom : glyph_bottom, glyph_bottom);
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, height_);
    for (int64_t y = first; y < last; y++) {
      row_ = pixels_ + y * stride_;
      coverage_ = nullptr;
      if (y >= glyph_top && y < glyph_bottom) {
        int64_t j = y - glyph_top;
        if (bitmap.pitch < 0) j = int64_t(bitmap.rows) - 1 - j;
        coverage_ = bitmap.buffer + j * std::abs(bitmap.pitch);
      }
      int64_t l = outline.left, r = outline.right;
      if (!box || y < outline.top || y >= outline.bottom) {
        Glyph(INT64_MIN, INT64_MAX);
        continue;
      }
      Glyph(INT64_MIN, l);
      Glyph(r, INT64_MAX);
      if (y == outline.top || y == outline.bottom - 1) {
        Fill(l, r, kBlue);
        continue;
      }
      Fill(l, l + 1, kBlue);
      Fill(r - 1, r, kBlue);
      // Inside the outline: the glyph where it is, white around it.
      if (coverage_ == nullptr) {
        Fill(l + 1, r - 1, kWhite);
        continue;
      }
      Fill(l + 1, std::min(r - 1, glyph_left_), kWhite);
      Glyph(l + 1, r - 1);
      Fill(std::max(l + 1, glyph_right_), r - 1, kWhite);
    }
    return true;
  }

 private:
  static constexpr uint32_t kWhite = 0x00FFFFFF;
  static constexpr uint32_t kBlue = 0x000000FF;

  // [a, b) of the current row, clipped to the surface.
  void Fill(int64_t a, int64_t b, uint32_t value) {
    a = std::max<int64_t>(a, 0);
    b = std::min<int64_t>(b, width_);
    if (a < b) FillRun(row_ + a, b - a, value);
  }
  // The glyph's part of [a, b) of the current row, clipped to the surface.
  void Glyph(int64_t a, int64_t b) {
    if (coverage_ == nullptr) return;
    a = std::max<int64_t>({a, glyph_left_, 0});
    b = std::min<int64_t>({b, glyph_right_, int64_t(width_)});
    if (a < b) GlyphRun(row_ + a, coverage_ + (a - glyph_left_), b - a);
  }

  // The two loops that do the writing, each at the start of a cache line of
  // code of its own: otherwise where the linker happens to put them, which
  // moves with any change to the rest of the program, moved the floor by up
  // to a tenth.
  FLOOR_LOOP static void FillRun(uint32_t* to, int64_t count, uint32_t value) {
    for (int64_t x = 0; x < count; x++) to[x] = value;
  }
  FLOOR_LOOP static void GlyphRun(uint32_t* to, const uint8_t* coverage,
                                  int64_t count) {
    for (int64_t x = 0; x < count; x++)
      to[x] = uint32_t(255 - coverage[x]) * 0x010101u;
  }

  uint32_t* pixels_;
  int width_, height_, stride_;
  uint32_t* row_ = nullptr;
  const uint8_t* coverage_ = nullptr;  // the glyph's row here, or null
  int64_t glyph_left_ = 0, glyph_right_ = 0;
};

// Where DoPaint puts the pen at `size` on the benchmark's client.
POINT Origin(int size) {
  RECT client = {0, 0, kWidth, kHeight};
  RECT area = GetDrawingArea(&client);
  return GetPenOrigin(&area, size);
}

void BM_Floor(benchmark::State& state) {
  int size = int(state.range(0));
  POINT origin = Origin(size);
  FloorPainter floor(pixels.data(), kWidth, kHeight, kWidth);
  for (auto _ : state) {
    for (int i = 0; i < cchText; i++) {
      if (!support::FreeTypeGlyph(win_face, size, szText[i]) ||
          !floor.Draw(win_face->glyph, origin, size)) {
        state.SkipWithError("the floor cannot draw this glyph");
        return;
      }
    }
    benchmark::ClobberMemory();
  }
}

// DoPaint and the floor glyph by glyph in turn, each timed on its own, so
// that both see the same load: on a shared machine, runs of one and then of
// the other can be minutes apart and move by a third. Whichever of the two
// draws a glyph second finds FreeType's data for it warm from the first
// (about a tenth faster at 320 px), so they take turns: the paint goes first
// on every other glyph, and on the others the next time round. Reports the
// sums per iteration and their ratio, which is the figure the goal is
// about, and the ratio over each order alone.
void BM_PaintFloorPairs(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  int size = int(state.range(0));
  SetDlgItemInt(the_dialog, edt1, UINT(size), TRUE);
  glyphmere::PixelSurface surface{pixels.data(), kWidth, kHeight, kWidth};
  HDC dc = glyphmere::CreateSurfaceDC(surface);
  POINT origin = Origin(size);
  FloorPainter floor(pixels.data(), kWidth, kHeight, kWidth);
  // [0]: the paint first; [1]: the floor first.
  double paint_seconds[2] = {0, 0}, floor_seconds[2] = {0, 0};
  int64_t round = 0;
  for (auto _ : state) {
    for (ich = 0; ich < cchText; ich++) {
      int order = int((ich + round) % 2);
      double paint = 0, floor_time = 0;
      bool drawn = true;
      for (int turn = 0; turn < 2; turn++) {
        auto start = Clock::now();
        if ((turn == 0) == (order == 0)) {
          DoPaint(the_dialog, dc);
          paint = std::chrono::duration<double>(Clock::now() - start).count();
        } else {
          drawn = support::FreeTypeGlyph(win_face, size, szText[ich]) &&
                  floor.Draw(win_face->glyph, origin, size);
          floor_time =
              std::chrono::duration<double>(Clock::now() - start).count();
        }
      }
      if (!drawn) {
        state.SkipWithError("the floor cannot draw this glyph");
        break;
      }
      paint_seconds[order] += paint;
      floor_seconds[order] += floor_time;
    }
    round++;
    benchmark::ClobberMemory();
  }
  glyphmere::DeleteSurfaceDC(dc);
  ich = 0;
  double n = double(state.iterations());
  double paint = paint_seconds[0] + paint_seconds[1];
  double floor_sum = floor_seconds[0] + floor_seconds[1];
  if (n > 0 && floor_sum > 0) {
    state.counters["paint_ms"] = paint / n * 1e3;
    state.counters["floor_ms"] = floor_sum / n * 1e3;
    state.counters["paint/floor"] = paint / floor_sum;
    if (floor_seconds[0] > 0)
      state.counters["paint_first"] = paint_seconds[0] / floor_seconds[0];
    if (floor_seconds[1] > 0)
      state.counters["floor_first"] = paint_seconds[1] / floor_seconds[1];
  }
}

// Paints every glyph at every size with DoPaint and with the floor, each on
// a surface of the dialog's colour, and reports the glyphs whose pictures
// differ: a floor that draws less than the paint would flatter it.
bool FloorMatchesPaint() {
  std::vector<uint32_t> painted(pixels.size()), floored(pixels.size());
  glyphmere::PixelSurface surface{painted.data(), kWidth, kHeight, kWidth};
  HDC dc = glyphmere::CreateSurfaceDC(surface);
  FloorPainter floor(floored.data(), kWidth, kHeight, kWidth);
  bool same = true;
  for (int size : kSizes) {
    SetDlgItemInt(the_dialog, edt1, UINT(size), TRUE);
    for (ich = 0; ich < cchText; ich++) {
      std::fill(painted.begin(), painted.end(), 0x00F0F0F0u);
      std::fill(floored.begin(), floored.end(), 0x00F0F0F0u);
      DoPaint(the_dialog, dc);
      bool drawn = support::FreeTypeGlyph(win_face, size, szText[ich]) &&
                   floor.Draw(win_face->glyph, Origin(size), size);
      if (!drawn || painted != floored) {
        std::fprintf(stderr, "floor differs from the paint: U+%04X at %d px\n",
                     unsigned(szText[ich]), size);
        same = false;
      }
    }
  }
  glyphmere::DeleteSurfaceDC(dc);
  ich = 0;
  return same;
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
  // With repetitions, the median of a benchmark's runs stands for it.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      std::string name = run.run_name.function_name + "/" + run.run_name.args;
      auto pair = run.counters.find("paint/floor");
      bool median =
          run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median ||
          (run.run_type == Run::RT_Iteration && medians_.count(name) == 0)) {
        times_[name] = run.GetAdjustedRealTime();
        if (pair != run.counters.end()) pairs_[name] = pair->second;
      }
      if (median) medians_.insert(name);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf(
        "\n            DoPaint /  DoPaint /    Floor /  DoPaint / Floor\n"
        "             FreeType      Floor   FreeType  glyph by glyph\n");
    for (int size : kSizes) {
      double paint = Time("BM_DoPaint", size);
      double chain = Time("BM_FreeType", size);
      double floor = Time("BM_Floor", size);
      auto pair = pairs_.find("BM_PaintFloorPairs/px:" + std::to_string(size));
      std::string paired = pair == pairs_.end() ? "-" : Ratio(pair->second, 1);
      std::printf("  %5d px  %9s  %9s  %9s  %9s\n", size,
                  Ratio(paint, chain).c_str(), Ratio(paint, floor).c_str(),
                  Ratio(floor, chain).c_str(), paired.c_str());
    }
    std::printf("(goal: DoPaint / Floor 1.2 or less)\n");
  }

 private:
  // The real time of a benchmark at a size, or 0 when it did not run.
  double Time(const std::string& name, int size) const {
    auto found = times_.find(name + "/px:" + std::to_string(size));
    return found == times_.end() ? 0 : found->second;
  }
  static std::string Ratio(double a, double b) {
    if (a <= 0 || b <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a / b);
    return text;
  }

  std::map<std::string, double> times_;
  std::map<std::string, double> pairs_;  // paint/floor of the paired runs
  std::set<std::string> medians_;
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
BENCHMARK(BM_Floor)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFloorPairs)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  bool memory = argc == 2 && std::strcmp(argv[1], "--memory") == 0;
  if (!memory) benchmark::Initialize(&argc, argv);
  if (!support::OpenFaces(support::DemoFonts())) {
    std::fprintf(stderr, "cannot open the demo fonts\n");
    return 1;
  }
  RatioReporter reporter;
  bool floor_differs = false;
  bool ran = support::WithProgramDialog([&](HWND dialog) {
    if (memory) {
      MeasureMemory(dialog);
      return;
    }
    the_dialog = dialog;
    support::ResizeView(dialog, kWidth, kHeight);
    // A floor that draws another picture makes every ratio meaningless: stop
    // with a failure, so that the quick run in scripts/test.sh catches a
    // floor left behind by a change to the paint.
    floor_differs = !FloorMatchesPaint();
    if (floor_differs) {
      std::fprintf(stderr, "the floor is not the paint's picture\n");
      return;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
  });
  if (!memory && ran && !floor_differs) reporter.PrintRatios();
  support::CloseFaces();
  return ran && !floor_differs ? 0 : 1;
}
