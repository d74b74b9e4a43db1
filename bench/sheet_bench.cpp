// The comparison sheet's run time on the demo fonts: the default sheet
// (13 sizes, both weights, 52 characters, 3 sources) made with 1 job, 8 jobs
// and all cores, its time split into start-up, rendering and measuring,
// composing, and PNG encoding; the median of several runs each.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "sheet/cli/options.h"
#include "sheet/run.h"
#include "support/support.h"

namespace {

// A folder with the demo fonts under the six local names.
std::string DemoFolder() {
  // The process id keeps two benchmarks running at once apart: main deletes the whole folder when
  // it is done, and under a shared name that would take the other's fonts away.
  std::string folder = std::filesystem::temp_directory_path() /
                       ("glyphmere-sheet-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const support::FontSet& demo = support::DemoFonts();
  const support::FontSet& names = support::LocalNames();
  // The same source and weight index picks the demo font and the local name it is copied to, 3 x 2
  // = 6 files. Overwriting lets a folder left under the same process id be used again, where a
  // plain copy would throw on the first existing file.
  for (int s = 0; s < 3; s++)
    for (int b = 0; b < 2; b++)
      std::filesystem::copy_file(
          demo.files[s][b], folder + "/" + names.files[s][b],
          std::filesystem::copy_options::overwrite_existing);
  return folder;
}

// Takes a copy, so sorting leaves the caller's run order alone. Element size / 2 is the middle of
// an odd count (index 2 of 5) and the upper middle of an even one (index 2 of 4). The list must
// not be empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

sheet::Options DefaultSheet(const std::string& folder, int jobs) {
  sheet::Options options;
  std::string error;
  // Parsing a command line that holds only the program name yields the parser's own defaults, so
  // the benchmark need not repeat them. The fields below are set afterwards, or parsing could
  // overwrite them.
  const char* arguments[] = {"glyphmere-sheet"};
  sheet::ParseOptions(1, arguments, &options, &error);
  options.jobs = jobs;
  options.dir = folder;
  options.out = folder + "/sheet.png";
  options.text_out = folder + "/text.png";
  return options;
}

// The PNG settings compared by --png: zlib level, strategy, row filters,
// the pieces' matching (zlib's deflateTune; all 0: the level's own).
int ComparePngSettings(const std::string& folder, int runs) {
  struct Setting {
    const char* name;
    sheet::PngSettings png;
  };
  // clang-format off
  const Setting settings[] = {
      {"libpng rows, level 1, no filter", {1, 0, 0x08, false}},
      {"libpng rows, level 1, Sub filter", {1, 0, 0x10, false}},
      {"libpng rows, level 1, all filters", {1, 0, 0xF8, false}},
      {"libpng rows, level 6, all filters", {6, 0, 0xF8, false}},
      {"libpng rows, level 1, run-length", {1, 3, 0x08, false}},
      {"libpng rows, level 0 (stored)", {0, 0, 0x08, false}},
      {"libpng rows, level 1, None or Up", {1, 0, 0x28, false}},
      {"pieces, zlib level 1, no filter", {1, 0, 0x08, true, {0, 0, 0}}},
      {"pieces, zlib level 1, run-length", {1, 3, 0x08, true, {0, 0, 0}}},
      {"pieces, zlib level 6, no filter", {6, 0, 0x08, true, {0, 0, 0}}},
      {"pieces, zlib level 1, Up", {1, 0, 0x28, true, {0, 0, 0}}},
      {"pieces, zlib level 1, Up, run-length", {1, 3, 0x28, true, {0, 0, 0}}},
      {"pieces, zlib level 6, Up", {6, 0, 0x28, true, {0, 0, 0}}},
      {"pieces, zlib level 1, Up, longer search (the default)", {1, 0, 0x28, true, {16, 258, 32}}},
      {"pieces, zlib level 1, Up, search of 16", {1, 0, 0x28, true, {8, 258, 16}}},
  };

  // clang-format on
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  std::printf("%-54s %8s %8s %10s\n", "PNG setting", "png s", "total s",
              "file MB");
  for (const Setting& setting : settings) {
    // Every setting runs with the same number of jobs and the same fonts, so the rows differ only
    // by options.png.
    sheet::Options options = DefaultSheet(folder, cores);
    options.png = setting.png;
    std::vector<double> png, total;
    for (int i = 0; i < runs; i++) {
      sheet::Timings t;
      if (sheet::MakeSheet(options, &t, true) != 0) return 1;
      png.push_back(t.png);
      total.push_back(t.total);
    }
    // Taken from the file the last run left; MB here is 1,000,000 bytes.
    double megabytes =
        static_cast<double>(std::filesystem::file_size(options.out)) / 1e6;
    std::printf("%-54s %8.3f %8.3f %10.2f\n", setting.name, Median(png),
                Median(total), megabytes);
  }
  return 0;
}

int main(int argc, char** argv) {
  bool png_settings = argc > 1 && std::string(argv[1]) == "--png";
  // png_settings counts as 0 or 1 here and so skips the flag: "--png 3" reads argv[2], a plain "3"
  // reads argv[1], and without a number 5 runs are made.
  int runs = argc > 1 + png_settings ? std::atoi(argv[1 + png_settings]) : 5;
  // atoi gives 0 for text that is no number; at least one run is needed, since Median reads an
  // element.
  if (runs < 1) runs = 1;
  std::string folder = DemoFolder();
  if (png_settings) {
    int code = ComparePngSettings(folder, runs);
    std::filesystem::remove_all(folder);
    return code;
  }
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  std::vector<int> jobs = {1, 8, cores};
  std::printf("%5s %8s %8s %8s %8s %8s   (seconds, median of %d)\n", "jobs",
              "start", "render", "compose", "png", "total", runs);
  for (int j : jobs) {
    sheet::Options options = DefaultSheet(folder, j);
    std::vector<double> start, render, compose, png, total;
    // Outlives the run loop so that the row can print the last run's picture size; the times go
    // into the lists, each from a fresh Timings.
    sheet::Timings t;
    for (int i = 0; i < runs; i++) {
      t = sheet::Timings();
      if (sheet::MakeSheet(options, &t, true) != 0) {
        std::fprintf(stderr, "the sheet could not be made\n");
        return 1;
      }
      start.push_back(t.start);
      render.push_back(t.render);
      compose.push_back(t.compose);
      png.push_back(t.png);
      total.push_back(t.total);
    }
    std::printf("%5d %8.3f %8.3f %8.3f %8.3f %8.3f   picture %d x %d\n", j,
                Median(start), Median(render), Median(compose), Median(png),
                Median(total), t.width, t.height);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
