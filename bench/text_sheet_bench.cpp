// The text picture's time and memory on the demo fonts, apart from the run:
// the lines shaped on the workers, laid out, drawn and written. Without
// arguments, the default sizes and both weights on the built-in lines with
// 1 job, 8 jobs and all cores, the median of 3 runs each; with --list, one
// run over a word list of 10,000 lines at 16 px, regular, on all cores, and
// the process's peak resident memory after it (so run it alone).
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "sheet/cli/options.h"
#include "sheet/io/timing.h"
#include "sheet/text/lines.h"
#include "sheet/text/measure.h"
#include "sheet/text/picture.h"
#include "sheet/text/shape.h"
#include "support/demo_sources.h"
#include "support/support.h"

namespace {

// The outcome of one MakePicture call, times in seconds. The column fields keep their starting
// values when the layout has no band.
struct Figures {
  double shape = 0, layout = 0, draw = 0, total = 0;
  sheet::Timings parts;  // of the drawing: composing and writing
  int width = 0, height = 0;
  int columns = 1, column_width = 0;  // the first band's
};

// Makes one picture from nothing: shaping fills the results, the layout is computed from them, and
// drawing needs both. The pool and the glyph cache are local, so each call pays for starting the
// workers and begins with an empty cache, and no run profits from the one before. The total also
// covers starting the pool, which none of the three steps counts.
bool MakePicture(const sheet::Options& options,
                 const std::vector<std::u32string>& lines,
                 const std::string& path, Figures* figures) {
  auto start = sheet::Clock::now();
  sheet::WorkerPool pool(options.jobs, support::DemoSources());
  if (!pool.Ready()) return false;
  sheet::GlyphCache cache;
  sheet::RenderingMode mode = sheet::ModeOf(options.hinting);
  sheet::TextGrid grid{static_cast<int>(options.sizes.size()),
                       static_cast<int>(options.weights.size()),
                       static_cast<int>(lines.size()), 3};
  sheet::TextResults results;
  results.Resize(grid);
  results.names = {"Win", "Ros", "Wine"};
  {
    sheet::Stopwatch watch(&figures->shape);
    // One task is one line at one size and weight in all three sources, as MeasureLines takes the
    // three together. Entries count the sources too, so task 2 starts at entry 6 (task * 3). Each
    // task writes only its own slots.
    pool.Run(grid.Tasks(), [&](const sheet::ThreadFaces& faces, size_t task) {
      sheet::LineKey k = grid.Key(task * 3);
      sheet::ShapedLine three[3];
      for (int s = 0; s < 3; s++)
        three[s] = sheet::ShapeLine(faces, s, options.weights[k.band],
                                    options.sizes[k.group], lines[k.line], mode,
                                    &cache);
      sheet::MeasureLines(three, 3, options.reference);
      for (int s = 0; s < 3; s++)
        results.At(k.group, k.band, k.line, s) = std::move(three[s]);
    });
  }
  sheet::TextSheetLayout layout;
  {
    sheet::Stopwatch watch(&figures->layout);
    layout = sheet::ComputeTextLayout(results, options);
  }
  figures->width = layout.width;
  figures->height = layout.height;
  if (!layout.bands.empty()) {
    figures->columns = layout.bands[0].columns;
    figures->column_width = layout.bands[0].column_width;
  }
  sheet::FontNames names(3);
  std::string error;
  bool ok;
  {
    sheet::Stopwatch watch(&figures->draw);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    sheet::PngWriter png;
    ok = png.Start(file, layout.width, layout.height, options.png) &&
         sheet::DrawTextSheet(layout, results, &cache, mode, names,
                              u"hinting native", options.png, &png, &pool,
                              &figures->parts, &error);
    // Finish stands first so that it is called even when drawing failed; with ok on the left, &&
    // would skip it. It comes before the file it was given is closed.
    ok = png.Finish() && ok;
    std::fclose(file);
  }
  figures->total = sheet::Since(start);
  if (!ok)
    std::fprintf(stderr, "the picture could not be made: %s\n", error.c_str());
  return ok;
}

// Two words of the built-in lines a line, every pair in turn.
std::vector<std::u32string> WordList(size_t count) {
  std::vector<std::u32string> words;
  for (const std::u32string& line : sheet::BuiltInLines()) {
    size_t start = 0;
    while (start < line.size()) {
      size_t end = line.find(U' ', start);
      // The last word has no space after it and ends with the line. Two spaces in a row give end
      // == start and add no word: in "ab  cd", start 3 finds end 3 and moves on to 4.
      if (end == std::u32string::npos) end = line.size();
      if (end > start) words.push_back(line.substr(start, end - start));
      start = end + 1;
    }
  }
  std::vector<std::u32string> lines;
  for (size_t i = 0; lines.size() < count; i++)
    lines.push_back(words[i % words.size()] + U" " +
                    words[(i / words.size()) % words.size()]);
  return lines;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = (std::filesystem::temp_directory_path() /
                      "glyphmere-text-sheet-bench.png")
                         .string();
  sheet::Options options;
  std::string error;
  const char* arguments[] = {"glyphmere-sheet"};
  sheet::ParseOptions(1, arguments, &options, &error);
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
    // One size and one weight leave 10,000 tasks, one for each line.
    options.sizes = {16};
    options.weights = {0};
    options.jobs = cores;
    Figures f;
    if (!MakePicture(options, WordList(10000), path, &f)) return 1;
    rusage usage = {};
    // ru_maxrss is the highest point of the whole process, not of a single call, so this branch
    // makes just one picture before reading it. Linux gives it in kilobytes, hence the / 1024 for
    // MB.
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "10,000 lines at 16 px, %d jobs: shape %.3f s, layout %.3f s, "
        "draw and write %.3f s (compose %.3f s, png %.3f s), total %.3f s; "
        "picture %d x %d in %d columns of %d px; peak %ld MB\n",
        cores, f.shape, f.layout, f.draw, f.parts.compose, f.parts.png, f.total,
        f.width, f.height, f.columns, f.column_width, usage.ru_maxrss / 1024);
    std::filesystem::remove(path);
    return 0;
  }
  std::printf("%5s %8s %8s %8s %8s   (seconds, median of 3)\n", "jobs", "shape",
              "layout", "draw", "total");
  for (int jobs : {1, 8, cores}) {
    options.jobs = jobs;
    std::vector<double> shape, layout, draw, total;
    Figures f;
    for (int i = 0; i < 3; i++) {
      // Each run starts from zeroed figures; the last run's stay for the picture size printed
      // below.
      f = Figures();
      if (!MakePicture(options, sheet::BuiltInLines(), path, &f)) return 1;
      shape.push_back(f.shape);
      layout.push_back(f.layout);
      draw.push_back(f.draw);
      total.push_back(f.total);
    }
    std::printf("%5d %8.3f %8.3f %8.3f %8.3f   picture %d x %d\n", jobs,
                Median(shape), Median(layout), Median(draw), Median(total),
                f.width, f.height);
  }
  std::filesystem::remove(path);
  return 0;
}
