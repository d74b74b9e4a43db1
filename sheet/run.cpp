// The sheet's run. Pass 1 renders and measures every glyph on the workers
// and keeps its row of the table, from which each size group's cell and
// columns are fixed, and the glyph itself while memory allows; pass 2 goes
// a block of rows at a time: the rows' glyphs taken from pass 1 or rendered
// again, their cells, overlays and text drawn on the workers, their
// scanlines compressed there in pieces and written, and the strips drawn on
// again for the next block. The outputs are put in place only when all of
// them were written.
#include "sheet/run.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sheet/compose.h"
#include "sheet/csv.h"
#include "sheet/exit_codes.h"
#include "sheet/fonts.h"
#include "sheet/layout.h"
#include "sheet/measure.h"
#include "sheet/outputs.h"
#include "sheet/png_writer.h"
#include "sheet/pool.h"
#include "sheet/progress.h"
#include "sheet/render.h"
#include "sheet/summary.h"
#include "sheet/timing.h"

namespace sheet {

namespace {

void Fail(const std::string& message) {
  std::fprintf(stderr, "glyphmere-sheet: %s\n", message.c_str());
}

// The largest picture the sheet makes: libpng's own default limit on a
// side, where common readers stop too; and a row's strip must fit in one
// DIB section (under 2 GiB).
constexpr int64_t kMaxPictureSide = 1000000;
constexpr int64_t kMaxStripBytes = INT32_MAX;

std::string Size(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " px";
}

// Why the picture of `layout` cannot be made; empty when it can.
std::string PictureTooLarge(const SheetLayout& layout) {
  if (layout.width > kMaxPictureSide || layout.height > kMaxPictureSide)
    return "a picture of " + Size(layout.width, layout.height) +
           " is too large (at most " + std::to_string(kMaxPictureSide) +
           " px a side)";
  for (const BandLayout& band : layout.bands)
    if (4 * static_cast<int64_t>(layout.width) * band.row_height >
        kMaxStripBytes)
      return "a row of " + Size(layout.width, band.row_height) +
             " is too large to draw";
  return "";
}

struct Run {
  Run(const Options& o, Timings* t)
      : options(o), timings(t), mode(ModeOf(o.hinting)) {}

  const Options& options;
  Timings* timings;
  RenderingMode mode;
  std::u16string characters;
  FontPaths paths;
  std::unique_ptr<WorkerPool> pool;
  GlyphGrid grid;
  std::vector<int> zooms;
  SheetLayout layout;
  Results results;
  // Glyphs of pass 1 kept for pass 2 while they fit in kKeptBytes, in the
  // grid's order; the rest are rendered again. A glyph's load can cost far
  // more than its pixels (a damaged font's bytecode running to FreeType's
  // limit on every size request), so each is rendered once where memory
  // allows.
  static constexpr size_t kKeptBytes = 64u << 20;
  std::vector<Glyph> kept;
  std::vector<uint8_t> is_kept;
  std::atomic<size_t> kept_bytes{0};

  void Keep(size_t index, Glyph* glyph) {
    // The coverage and the gray image, about the same size each.
    size_t bytes = 2 * glyph->coverage.size() + 256;
    if (kept_bytes.fetch_add(bytes) + bytes > kKeptBytes) return;
    kept[index] = std::move(*glyph);
    is_kept[index] = 1;
  }

  // Scanlines in one compressed piece: up to 64, and no more than about
  // 1 MB of them, so that a wide picture's block of rows still makes
  // enough pieces to keep every worker busy (a row of the 1-96 sheet is
  // 43,138 pixels wide and its blocks are two rows of about 190 scanlines).
  // Each piece starts deflate's window afresh, which costs a little size.
  int PieceRows() const {
    constexpr int kPieceBytes = 1 << 20;
    int line = 1 + 3 * layout.width;
    return std::clamp(kPieceBytes / line, 1, 64);
  }

  // Writes strips' scanlines to the picture: through libpng one by one, or
  // compressed in pieces on the workers.
  bool WriteStrips(const std::vector<const Strip*>& strips, PngWriter* png) {
    Stopwatch watch(&timings->png);
    if (!options.png.pieces) {
      for (const Strip* strip : strips)
        for (int y = 0; y < strip->height(); y++)
          if (!png->WriteRow(strip->Row(y))) return false;
      return true;
    }
    const size_t piece_rows = PieceRows();
    std::vector<const uint32_t*> rows;
    for (const Strip* strip : strips)
      for (int y = 0; y < strip->height(); y++) rows.push_back(strip->Row(y));
    size_t count = (rows.size() + piece_rows - 1) / piece_rows;
    std::vector<PngPiece> pieces(count);
    pool->Run(count, [&](const ThreadFaces&, size_t i) {
      size_t first = i * piece_rows;
      int n =
          static_cast<int>(std::min<size_t>(piece_rows, rows.size() - first));
      pieces[i] = CompressScanlines(&rows[first], n, layout.width, options.png);
    });
    for (const PngPiece& piece : pieces)
      if (!png->WritePiece(piece)) return false;
    return true;
  }

  int Groups() const { return grid.groups; }
  int Bands() const { return grid.bands; }
  int Characters() const { return grid.characters; }

  // Pass 1: every glyph rendered and measured against the reference, a
  // character at one size and weight a task; then the cells and columns
  // that hold every glyph and label of a group.
  void FixCells() {
    {
      Stopwatch watch(&timings->render);
      size_t cells = grid.Cells();
      pool->Run(cells, [&](const ThreadFaces& faces, size_t task) {
        // The last size first, so that the batch ends on small tasks when
        // the sizes are given smallest first.
        GlyphKey k = grid.CellKey(cells - 1 - task);
        int weight = options.weights[k.band];
        Glyph sources[kSources];
        for (int s = 0; s < kSources; s++)
          sources[s] =
              RenderGlyph(faces.face[s][weight], options.sizes[k.group],
                          characters[k.character], mode);
        for (int s = 0; s < kSources; s++)
          results.At(k.group, k.band, k.character, s) = Measure(
              sources[s], sources[options.reference], s == options.reference);
        for (int s = 0; s < kSources; s++)
          Keep(grid.Index({k.group, k.band, k.character, s}), &sources[s]);
      });
    }
    Stopwatch watch(&timings->compose);
    std::vector<std::vector<CellBox>> boxes(Bands(),
                                            std::vector<CellBox>(Groups()));
    for (size_t i = 0; i < results.rows.size(); i++) {
      GlyphKey k = grid.Key(i);
      const Extents& e = results.rows[i].extents;
      // A glyph not drawn takes only the view's advance box of its size.
      Include(&boxes[k.band][k.group], e.Drawn() ? e : Extents(),
              options.sizes[k.group]);
    }
    for (int size : options.sizes) zooms.push_back(ZoomFor(options, size));
    std::vector<std::vector<int>> labels(Bands(), std::vector<int>(Groups()));
    pool->Run(static_cast<size_t>(Bands()) * Groups(),
              [&](const ThreadFaces&, size_t i) {
                int b = static_cast<int>(i) / Groups();
                int g = static_cast<int>(i) % Groups();
                labels[b][g] = GroupLabelWidth(
                    results, g, b, options.reference,
                    std::max(kMinColumn, boxes[b][g].Width() * zooms[g]));
              });
    layout = ComputeLayout(options.weights, options.sizes, zooms, boxes, labels,
                           Characters());
  }

  // Pass 2 for rows [first, first + count) of band `b`: rendered and drawn
  // a block at a time, so that the workers get batches large enough to
  // share out.
  bool Block(int b, int first, int count,
             const std::vector<std::unique_ptr<Strip>>& strips,
             PngWriter* png) {
    const BandLayout& band = layout.bands[b];
    int weight = options.weights[b];
    size_t groups = static_cast<size_t>(Groups());
    // glyphs[(row * groups + group) * kSources + source]
    std::vector<Glyph> glyphs(count * groups * kSources);
    {
      Stopwatch watch(&timings->render);
      pool->Run(
          glyphs.size() / kSources, [&](const ThreadFaces& faces, size_t task) {
            // The last row's largest size first and its smallest last, so
            // that the batch ends on small tasks.
            size_t cell = glyphs.size() / kSources - 1 - task;
            int g = static_cast<int>(cell % groups);
            int c = first + static_cast<int>(cell / groups);
            for (int s = 0; s < kSources; s++) {
              size_t index = grid.Index({g, b, c, s});
              glyphs[cell * kSources + s] =
                  is_kept[index]
                      ? std::move(kept[index])
                      : RenderGlyph(faces.face[s][weight], options.sizes[g],
                                    characters[c], mode);
            }
          });
    }
    {
      Stopwatch watch(&timings->compose);
      // The strips cleared 64 scanlines a task.
      constexpr int kClearRows = 64;
      const int pieces = (band.row_height + kClearRows - 1) / kClearRows;
      pool->Run(count * pieces, [&](const ThreadFaces&, size_t i) {
        int top = static_cast<int>(i % pieces) * kClearRows;
        strips[i / pieces]->Clear(top, top + kClearRows);
      });
      // Each group's three cells and its overlays, for every row, then each
      // row's text in its parts; they all draw on pixels of their own.
      const size_t columns = 2 * kSources - 1;
      const size_t cells = count * groups * columns;
      const size_t parts = RowTextParts(band);
      pool->Run(cells + count * parts, [&](const ThreadFaces&, size_t i) {
        if (i >= cells) {
          int r = static_cast<int>((i - cells) / parts);
          DrawRowText(strips[r].get(), band, b, first + r,
                      characters[first + r], results, options.reference,
                      static_cast<int>((i - cells) % parts));
          return;
        }
        size_t cell = i / columns;
        int column = static_cast<int>(i % columns);
        const GroupLayout& group = band.groups[cell % groups];
        Strip* strip = strips[cell / groups].get();
        int y = band.baseline + group.box.top * group.zoom;
        const Glyph* row = &glyphs[cell * kSources];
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

  // A strip, or why it cannot be made.
  std::unique_ptr<Strip> MakeStrip(int height, std::string* error) {
    auto strip = std::make_unique<Strip>(layout.width, height);
    if (strip->Valid()) return strip;
    *error = "cannot make a drawing surface of " + Size(layout.width, height);
    return nullptr;
  }

  // The whole picture; false with the reason in `error` when a surface
  // could not be made (the writer holds its own errors).
  bool Picture(PngWriter* png, Progress* progress, std::string* error) {
    FontName names[kSources][2];
    for (int s = 0; s < kSources; s++)
      for (int w = 0; w < 2; w++) names[s][w] = ReadFontName(MainFace(s, w));
    {
      auto header = MakeStrip(kHeaderHeight, error);
      if (header == nullptr) return false;
      {
        Stopwatch watch(&timings->compose);
        DrawHeader(header.get(), names, options.reference,
                   Widen(ModeName(options)));
      }
      if (!WriteStrips({header.get()}, png)) return false;
    }
    for (int b = 0; b < Bands(); b++) {
      {
        auto header = MakeStrip(kBandHeaderHeight, error);
        if (header == nullptr) return false;
        {
          Stopwatch watch(&timings->compose);
          DrawBandHeader(header.get(), layout.bands[b], options.reference);
        }
        if (!WriteStrips({header.get()}, png)) return false;
      }
      // The strips of a block, made once for the band and drawn on again.
      int block = BlockRows(layout.bands[b]);
      std::vector<std::unique_ptr<Strip>> strips;
      for (int r = 0; r < block; r++) {
        strips.push_back(MakeStrip(layout.bands[b].row_height, error));
        if (strips.back() == nullptr) return false;
      }
      for (int c = 0; c < Characters(); c += block) {
        int count = std::min(block, Characters() - c);
        if (!Block(b, c, count, strips, png)) return false;
        progress->Advance(count);
      }
    }
    // The margin under the last band.
    auto bottom = MakeStrip(kMargin, error);
    return bottom != nullptr && WriteStrips({bottom.get()}, png);
  }
};

int CannotWrite(const std::string& path, const std::string& reason) {
  Fail("cannot write " + path + ": " + reason);
  return kExitCannotWrite;
}

int Make(Run* run, bool quiet) {
  const Options& options = run->options;
  Timings* timings = run->timings;
  auto start = Clock::now();
  run->characters = LoadCharacters();
  int code = OpenFontSet(options.dir, &run->paths);
  if (code != 0) return code;

  std::string error;
  OutputFile picture(options.out);
  if (!picture.Open(&error)) return CannotWrite(options.out, error);
  std::unique_ptr<OutputFile> table;
  if (!options.csv.empty()) {
    table = std::make_unique<OutputFile>(options.csv);
    if (!table->Open(&error)) return CannotWrite(options.csv, error);
  }

  run->pool = std::make_unique<WorkerPool>(options.jobs, run->paths,
                                           options.interpreter);
  if (!run->pool->Ready()) {
    Fail("a worker thread could not open the fonts with FreeType");
    return kExitSoftware;
  }
  // Labels are measured and drawn on the workers, once this thread has
  // started the toolkit that lays them out.
  StartText();
  timings->start = Since(start);

  run->grid = {static_cast<int>(options.sizes.size()),
               static_cast<int>(options.weights.size()),
               static_cast<int>(run->characters.size())};
  run->results.Resize(run->grid);
  run->kept.resize(run->grid.Glyphs());
  run->is_kept.assign(run->grid.Glyphs(), 0);
  run->FixCells();
  timings->width = run->layout.width;
  timings->height = run->layout.height;

  // A picture too large to make is reported, and the table is still made:
  // its rows are all there.
  std::string too_large = PictureTooLarge(run->layout);
  bool drawn = false;
  if (too_large.empty()) {
    Progress progress(static_cast<size_t>(run->Bands()) * run->Characters());
    PngWriter png;
    drawn = png.Start(picture.stream(), run->layout.width, run->layout.height,
                      options.png) &&
            run->Picture(&png, &progress, &error);
    Stopwatch watch(&timings->png);
    drawn = png.Finish() && drawn;
    if (!drawn && error.empty()) error = png.error();
  }
  run->pool.reset();
  if (drawn && !picture.Close(&error)) drawn = false;

  if (table != nullptr) {
    bool written = WriteTable(table->stream(), run->results, options.sizes,
                              options.weights, run->characters);
    std::string reason;
    if (!table->Close(&reason) || !written) {
      if (reason.empty()) reason = "a write failed";
      if (drawn) return CannotWrite(options.csv, reason);
      // The picture's failure is the one reported.
    } else if (!too_large.empty() && !table->Commit(&reason)) {
      return CannotWrite(options.csv, reason);
    }
  }
  if (!too_large.empty()) {
    Fail("cannot make the picture " + options.out + ": " + too_large);
    if (!quiet)
      PrintSummary(stdout, ModeName(options), run->results, options.sizes,
                   options.weights, run->characters, options.reference);
    std::fflush(stdout);
    return kExitCannotWrite;
  }
  if (!drawn) return CannotWrite(options.out, error);
  if (!picture.Commit(&error)) return CannotWrite(options.out, error);
  if (table != nullptr && !table->Commit(&error))
    return CannotWrite(options.csv, error);

  if (!quiet)
    PrintSummary(stdout, ModeName(options), run->results, options.sizes,
                 options.weights, run->characters, options.reference);
  std::fflush(stdout);
  if (options.gate &&
      GateFails(run->results, options.reference, options.fail_over))
    return kExitGateFailed;
  return kExitMade;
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
