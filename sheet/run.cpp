// The sheet's run. Pass 1 renders every glyph on the workers and keeps only
// its extents, which fix each size group's cell; pass 2 goes row by row:
// the row's glyphs rendered and measured, its cells and overlays drawn on
// the workers, its text on this thread, its scanlines written, and the
// strip dropped. Only the table's numbers outlive a row.
#include "sheet/run.h"

#include <unicode/uchar.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sheet/compose.h"
#include "sheet/csv.h"
#include "sheet/fonts.h"
#include "sheet/layout.h"
#include "sheet/measure.h"
#include "sheet/png_writer.h"
#include "sheet/pool.h"
#include "sheet/render.h"
#include "sheet/summary.h"

namespace sheet {

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Adds the time a part took to `total`.
class Stopwatch {
 public:
  explicit Stopwatch(double* total) : total_(total), start_(Clock::now()) {}
  ~Stopwatch() { *total_ += Since(start_); }

 private:
  double* total_;
  Clock::time_point start_;
};

void Fail(const std::string& message) {
  std::fprintf(stderr, "glyphmere-sheet: %s\n", message.c_str());
}

// A bar on standard error, only when it is a terminal.
class Progress {
 public:
  explicit Progress(size_t total) : total_(total), shown_(isatty(2) != 0) {}
  ~Progress() {
    if (shown_) std::fputs("\r\033[K", stderr);
  }
  void Advance(size_t steps) {
    done_ += steps;
    if (!shown_) return;
    int filled = static_cast<int>(40 * done_ / (total_ == 0 ? 1 : total_));
    std::fprintf(stderr, "\r[%-40.*s] %3d%%", filled,
                 "########################################",
                 static_cast<int>(100 * done_ / (total_ == 0 ? 1 : total_)));
    std::fflush(stderr);
  }

 private:
  size_t total_;
  size_t done_ = 0;
  bool shown_;
};

std::u16string RowLabel(char16_t ch) {
  char name[128] = "";
  UErrorCode error = U_ZERO_ERROR;
  u_charName(ch, U_UNICODE_CHAR_NAME, name, sizeof(name), &error);
  if (U_FAILURE(error)) name[0] = '\0';
  char code[16];
  std::snprintf(code, sizeof(code), "U+%04X ", static_cast<unsigned>(ch));
  return Widen(std::string(code) + name);
}

// The text under an overlay: diff_sum and the status where it says more.
std::u16string OverlayLabel(const Measured& m) {
  if (m.status == Status::kFailed) return u"failed";
  if (!m.has_difference) return u"reference failed";
  char text[64];
  std::snprintf(text, sizeof(text), "%.3f", m.DiffSum());
  std::string label = text;
  if (m.status != Status::kDiffers)
    label += std::string(" ") + StatusName(m.status);
  return Widen(label);
}

struct Run {
  Run(const Options& o, Timings* t) : options(o), timings(t) {}

  const Options& options;
  Timings* timings;
  std::u16string characters;
  FontPaths paths;
  std::unique_ptr<WorkerPool> pool;
  std::vector<int> zooms;
  SheetLayout layout;
  Results results;

  // Writes strips' scanlines to the picture: through libpng one by one, or
  // compressed in pieces of up to 64 scanlines on the workers.
  bool WriteStrips(const std::vector<const Strip*>& strips, PngWriter* png) {
    Stopwatch watch(&timings->png);
    if (!options.png.pieces) {
      for (const Strip* strip : strips)
        for (int y = 0; y < strip->height(); y++)
          if (!png->WriteRow(strip->Row(y))) return false;
      return true;
    }
    constexpr int kPieceRows = 64;
    std::vector<const uint32_t*> rows;
    for (const Strip* strip : strips)
      for (int y = 0; y < strip->height(); y++) rows.push_back(strip->Row(y));
    size_t count = (rows.size() + kPieceRows - 1) / kPieceRows;
    std::vector<PngPiece> pieces(count);
    pool->Run(count, [&](const ThreadFaces&, size_t i) {
      size_t first = i * kPieceRows;
      int n =
          static_cast<int>(std::min<size_t>(kPieceRows, rows.size() - first));
      pieces[i] = CompressScanlines(&rows[first], n, layout.width, options.png);
    });
    for (const PngPiece& piece : pieces)
      if (!png->WritePiece(piece)) return false;
    return true;
  }

  int Groups() const { return static_cast<int>(options.sizes.size()); }
  int Bands() const { return static_cast<int>(options.weights.size()); }
  int Characters() const { return static_cast<int>(characters.size()); }

  // Pass 1: every glyph's extents, folded into the cells.
  void FixCells() {
    Stopwatch watch(&timings->render);
    size_t count = static_cast<size_t>(Groups()) * Bands() * Characters() * 3;
    std::vector<Extents> extents(count);
    // A task is a run of characters of one face and size, so that a worker
    // writes results of its own and not its neighbours' cache lines.
    constexpr int kRun = 13;
    size_t runs = (Characters() + kRun - 1) / kRun;
    pool->Run(count / Characters() * runs, [&](const ThreadFaces& faces,
                                               size_t task) {
      int source = static_cast<int>(task % 3);
      size_t rest = task / 3;
      int first = static_cast<int>(rest % runs) * kRun;
      rest /= runs;
      int b = static_cast<int>(rest % Bands());
      // The largest sizes first, so that the batch ends on small tasks.
      int g = Groups() - 1 - static_cast<int>(rest / Bands());
      FT_Face face = faces.face[source][options.weights[b]];
      for (int c = first; c < std::min(first + kRun, Characters()); c++)
        extents[((static_cast<size_t>(g) * Bands() + b) * Characters() + c) *
                    3 +
                source] = RenderExtents(face, options.sizes[g], characters[c]);
    });
    std::vector<std::vector<CellBox>> boxes(Bands(),
                                            std::vector<CellBox>(Groups()));
    for (size_t i = 0; i < count; i++) {
      size_t rest = i / 3 / Characters();
      int b = static_cast<int>(rest % Bands());
      int g = static_cast<int>(rest / Bands());
      if (!extents[i].failed)
        Include(&boxes[b][g], extents[i], options.sizes[g]);
      else
        Include(&boxes[b][g], Extents(), options.sizes[g]);
    }
    for (int size : options.sizes) zooms.push_back(ZoomFor(options, size));
    layout = ComputeLayout(options.weights, options.sizes, zooms, boxes,
                           Characters());
  }

  // Pass 2 for rows [first, first + count) of band `b`: rendered, measured
  // and drawn a block at a time, so that the workers get batches large
  // enough to share out.
  bool Block(int b, int first, int count,
             const std::vector<std::unique_ptr<Strip>>& strips,
             PngWriter* png) {
    const BandLayout& band = layout.bands[b];
    int weight = options.weights[b];
    size_t groups = static_cast<size_t>(Groups());
    // glyphs[(row * groups + group) * 3 + source]
    std::vector<Glyph> glyphs(count * groups * 3);
    {
      Stopwatch watch(&timings->render);
      // A task is one character at one size: its three sources rendered,
      // then measured against the reference among them.
      pool->Run(glyphs.size() / 3, [&](const ThreadFaces& faces, size_t task) {
        // The last row's largest size first and its smallest last, so that
        // the batch ends on small tasks.
        size_t cell = glyphs.size() / 3 - 1 - task;
        int g = static_cast<int>(cell % groups);
        int c = first + static_cast<int>(cell / groups);
        Glyph* sources = &glyphs[cell * 3];
        for (int s = 0; s < kSources; s++)
          sources[s] = RenderGlyph(faces.face[s][weight], options.sizes[g],
                                   characters[c]);
        for (int s = 0; s < kSources; s++)
          results.At(g, b, c, s) = Measure(
              sources[s], sources[options.reference], s == options.reference);
      });
    }
    {
      Stopwatch watch(&timings->compose);
      pool->Run(count,
                [&](const ThreadFaces&, size_t r) { strips[r]->Clear(); });
      // Each group's three cells and its overlays, for every row.
      const size_t columns = 2 * kSources - 1;
      pool->Run(count * groups * columns, [&](const ThreadFaces&, size_t i) {
        size_t cell = i / columns;
        int column = static_cast<int>(i % columns);
        const GroupLayout& group = band.groups[cell % groups];
        Strip* strip = strips[cell / groups].get();
        int y = band.baseline + group.box.top * group.zoom;
        const Glyph* row = &glyphs[cell * 3];
        if (column < kSources) {
          DrawCell(row[column], group.size, group.box, group.zoom, strip,
                   group.CellX(column), y);
          return;
        }
        int other = column - kSources;
        if (other >= options.reference) other++;
        DrawOverlay(row[options.reference], row[other], group.box, group.zoom,
                    strip, group.CellX(column), y);
      });
      for (int r = 0; r < count; r++)
        DrawRowText(band, b, first + r, strips[r].get());
    }
    std::vector<const Strip*> written;
    for (int r = 0; r < count; r++) written.push_back(strips[r].get());
    return WriteStrips(written, png);
  }

  // Rows drawn at once: as many as fit in about 64 MB of strips, up to 26
  // (half the characters).
  int BlockRows(const BandLayout& band) const {
    double strip = 4.0 * layout.width * band.row_height;
    double rows = 64.0 * 1024 * 1024 / strip;
    return rows < 1 ? 1 : rows > 26 ? 26 : static_cast<int>(rows);
  }

  void DrawRowText(const BandLayout& band, int b, int c, Strip* strip) {
    // A rule between rows, so that the figures under a row's overlays are
    // not read as the next row's.
    strip->Fill(kMargin, 0, band.width - kMargin, 1, 0xD0D0D0);
    DrawLabel(strip, RowLabel(characters[c]), kMargin, kRowPadding,
              kMargin + kLabelWidth - 8, band.row_height,
              DT_LEFT | DT_WORDBREAK);
    int text_top = band.row_height - kRowPadding - kLineHeight;
    for (int g = 0; g < Groups(); g++) {
      const GroupLayout& group = band.groups[g];
      int column = 0;
      for (int s = 0; s < kSources; s++, column++) {
        const Measured& m = results.At(g, b, c, s);
        if (m.status != Status::kFailed && m.status != Status::kMissing)
          continue;
        int x = group.x + column * (group.column_width + kColumnGap);
        DrawLabel(strip, Widen(StatusName(m.status)), x, text_top,
                  x + group.column_width, text_top + kLineHeight,
                  DT_CENTER | DT_SINGLELINE);
      }
      for (int s = 0; s < kSources; s++) {
        if (s == options.reference) continue;
        int x = group.x + column * (group.column_width + kColumnGap);
        DrawLabel(strip, OverlayLabel(results.At(g, b, c, s)), x, text_top,
                  x + group.column_width, text_top + kLineHeight,
                  DT_CENTER | DT_SINGLELINE);
        column++;
      }
    }
  }

  bool Picture(PngWriter* png, Progress* progress) {
    FontName names[3][2];
    for (int s = 0; s < 3; s++)
      for (int w = 0; w < 2; w++) names[s][w] = ReadFontName(MainFace(s, w));
    {
      Strip header(layout.width, kHeaderHeight);
      if (!header.Valid()) return false;
      {
        Stopwatch watch(&timings->compose);
        DrawHeader(&header, names, options.reference);
      }
      if (!WriteStrips({&header}, png)) return false;
    }
    for (int b = 0; b < Bands(); b++) {
      {
        Strip header(layout.width, kBandHeaderHeight);
        if (!header.Valid()) return false;
        {
          Stopwatch watch(&timings->compose);
          DrawBandHeader(&header, layout.bands[b], options.reference);
        }
        if (!WriteStrips({&header}, png)) return false;
      }
      // The strips of a block, made once for the band and drawn on again.
      int block = BlockRows(layout.bands[b]);
      std::vector<std::unique_ptr<Strip>> strips;
      for (int r = 0; r < block; r++) {
        strips.push_back(
            std::make_unique<Strip>(layout.width, layout.bands[b].row_height));
        if (!strips.back()->Valid()) {
          Fail("cannot make a drawing surface");
          return false;
        }
      }
      for (int c = 0; c < Characters(); c += block) {
        int count = std::min(block, Characters() - c);
        if (!Block(b, c, count, strips, png)) return false;
        progress->Advance(count);
      }
    }
    // The margin under the last band.
    Strip bottom(layout.width, kMargin);
    return bottom.Valid() && WriteStrips({&bottom}, png);
  }

  bool WriteTable(std::FILE* file) {
    std::fprintf(file, "%s\n", kCsvHeader);
    for (int g = 0; g < Groups(); g++)
      for (int b = 0; b < Bands(); b++)
        for (int c = 0; c < Characters(); c++)
          for (int s = 0; s < 3; s++)
            std::fprintf(file, "%s\n",
                         CsvLine(options.sizes[g], options.weights[b],
                                 characters[c], s, results.At(g, b, c, s))
                             .c_str());
    return std::ferror(file) == 0;
  }
};

// The files a run creates, removed again unless it keeps them: a run that
// cannot write one of its outputs leaves neither behind, so that no partial
// picture or table is taken for a result.
class Outputs {
 public:
  ~Outputs() {
    if (csv_ != nullptr) std::fclose(csv_);
    if (!keep_)
      for (const std::string& path : created_) std::remove(path.c_str());
  }
  void Created(const std::string& path) { created_.push_back(path); }
  void Keep() { keep_ = true; }
  std::FILE* csv_ = nullptr;

 private:
  std::vector<std::string> created_;
  bool keep_ = false;
};

int CannotWrite(const std::string& path) {
  Fail("cannot write " + path);
  return 73;
}

int Make(Run* run, bool quiet) {
  const Options& options = run->options;
  Timings* timings = run->timings;
  auto start = Clock::now();
  run->characters = LoadCharacters();
  int code = OpenFontSet(options.dir, &run->paths);
  if (code != 0) return code;

  Outputs outputs;
  PngWriter png;
  if (!png.Open(options.out)) return CannotWrite(options.out);
  outputs.Created(options.out);
  if (!options.csv.empty()) {
    outputs.csv_ = std::fopen(options.csv.c_str(), "w");
    if (outputs.csv_ == nullptr) return CannotWrite(options.csv);
    outputs.Created(options.csv);
  }

  run->pool = std::make_unique<WorkerPool>(options.jobs, run->paths);
  if (!run->pool->Ready()) {
    Fail("a worker thread could not open the fonts with FreeType");
    return 70;
  }
  timings->start = Since(start);

  Progress progress(static_cast<size_t>(run->Bands()) * run->Characters());
  run->results.Resize(run->Groups(), run->Bands(), run->Characters());
  run->FixCells();
  timings->width = run->layout.width;
  timings->height = run->layout.height;
  bool written =
      png.Start(run->layout.width, run->layout.height, options.png) &&
      run->Picture(&png, &progress);
  {
    Stopwatch watch(&timings->png);
    written = png.Finish() && written;
  }
  run->pool.reset();
  if (!written) return CannotWrite(options.out);
  if (outputs.csv_ != nullptr) {
    bool table = run->WriteTable(outputs.csv_);
    table = std::fclose(outputs.csv_) == 0 && table;
    outputs.csv_ = nullptr;
    if (!table) return CannotWrite(options.csv);
  }
  outputs.Keep();
  if (!quiet)
    PrintSummary(stdout, run->results, options.sizes, options.weights,
                 run->characters, options.reference);
  std::fflush(stdout);
  if (options.gate &&
      GateFails(run->results, options.reference, options.fail_over))
    return 1;
  return 0;
}

}  // namespace

int MakeSheet(const Options& options, Timings* timings, bool quiet) {
  Timings unused;
  Run run(options, timings != nullptr ? timings : &unused);
  auto start = Clock::now();
  int code = Make(&run, quiet);
  run.pool.reset();
  CloseFontSet();
  run.timings->total = Since(start);
  return code;
}

}  // namespace sheet
