// Pass 2 goes a block of rows at a time: the rows' glyphs taken from pass
// 1 or rendered again, their cells, overlays and text drawn on the
// workers, their scanlines compressed there in pieces and written, and the
// strips drawn on again for the next block.
#include "sheet/glyphs/picture.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "sheet/draw/compose.h"
#include "sheet/draw/encode.h"
#include "sheet/draw/limits.h"
#include "sheet/draw/png_writer.h"
#include "sheet/io/progress.h"
#include "sheet/product.h"

namespace sheet {

std::string PictureTooLarge(const SheetLayout& layout) {
  std::string too_large = TooLarge(layout.width, layout.height);
  if (!too_large.empty()) return too_large;
  for (const BandLayout& band : layout.bands)
    if (4 * static_cast<int64_t>(layout.width) * band.row_height >
        kMaxStripBytes)
      return "a row of " + SizeText(layout.width, band.row_height) +
             " is too large to draw";
  return "";
}

namespace {

// The picture's drawing, over what pass 1 found; the glyphs it kept are
// used up.
struct Sheet {
  explicit Sheet(RunResults& run)
      : options(run.options),
        source_count(run.source_count),
        timings(run.timings),
        mode(run.mode),
        characters(run.characters),
        pool(run.pool),
        grid(run.glyph_pass.grid),
        layout(run.glyph_pass.layout),
        results(run.glyph_pass.results),
        kept(run.glyph_pass.kept),
        is_kept(run.glyph_pass.is_kept) {}

  const Options& options;
  const int source_count;
  Timings* timings;
  const RenderingMode& mode;
  const std::u16string& characters;
  std::unique_ptr<WorkerPool>& pool;
  const GlyphGrid& grid;
  const SheetLayout& layout;
  const Results& results;
  std::vector<Glyph>& kept;
  std::vector<uint8_t>& is_kept;

  int Groups() const { return grid.groups; }
  int Bands() const { return grid.bands; }
  int Characters() const { return grid.characters; }

  // Writes strips' scanlines to the picture (EncodeScanlines). With
  // `clear`, each strip's scanlines are cleared once encoded, ready for the
  // next block; `also` tasks of `other` fill the batch's tail.
  // `keep`, when given, is a strip written again later and never cleared.
  bool WriteStrips(const std::vector<Strip*>& strips, PngWriter* png,
                   bool clear = false, size_t also = 0,
                   const Task& other = nullptr, const Strip* keep = nullptr) {
    Stopwatch watch(&timings->png);
    // Scanline y of strip s as (s, y), in the picture's order.
    std::vector<std::pair<Strip*, int>> where;
    std::vector<const uint32_t*> rows;
    for (Strip* strip : strips)
      for (int y = 0; y < strip->height(); y++) {
        where.emplace_back(strip, y);
        rows.push_back(strip->Row(y));
      }
    // The rows of each strip among those encoded, cleared at once.
    auto encoded = [&](size_t first, size_t n) {
      for (size_t k = first, run; k < first + n; k += run) {
        for (run = 1;
             k + run < first + n && where[k + run].first == where[k].first;)
          run++;
        if (where[k].first == keep) continue;
        where[k].first->Clear(where[k].second,
                              where[k].second + static_cast<int>(run));
      }
    };
    return EncodeScanlines(
        rows, layout.width, options.png, png, pool.get(),
        clear ? std::function<void(size_t, size_t)>(encoded) : nullptr, also,
        other);
  }

  // The strips cleared 64 scanlines a task.
  void ClearStrips(const std::vector<Strip*>& strips) {
    constexpr int kClearRows = 64;
    std::vector<std::pair<Strip*, int>> tasks;
    for (Strip* strip : strips)
      for (int y = 0; y < strip->height(); y += kClearRows)
        tasks.emplace_back(strip, y);
    pool->Run(tasks.size(), [&](const ThreadFaces&, size_t i) {
      tasks[i].first->Clear(tasks[i].second, tasks[i].second + kClearRows);
    });
  }

  // Pass 2 for rows [first, first + count) of band `b`, a block: its
  // glyphs, glyphs[(row * groups + group) * source_count + source], taken from
  // pass 1 or rendered by task(faces, i) for i up to glyphs.size() /
  // source_count.
  Task RenderBlock(int b, int first, std::vector<Glyph>* glyphs) {
    return [this, b, first, glyphs](const ThreadFaces& faces, size_t task) {
      size_t groups = static_cast<size_t>(Groups());
      int weight = options.weights[b];
      // The last row's largest size first and its smallest last, so that
      // the batch ends on small tasks.
      size_t cell = glyphs->size() / source_count - 1 - task;
      int g = static_cast<int>(cell % groups);
      int c = first + static_cast<int>(cell / groups);
      for (int s = 0; s < source_count; s++) {
        size_t index = grid.Index({g, b, c, s});
        (*glyphs)[cell * source_count + s] =
            is_kept[index] ? std::move(kept[index])
                           : RenderGlyph(faces.face[s][weight],
                                         options.sizes[g], characters[c], mode);
      }
    };
  }

  // The block's cells, overlays and text drawn on its cleared strips.
  void DrawBlock(int b, int first, int count, const std::vector<Glyph>& glyphs,
                 const std::vector<Strip*>& strips) {
    Stopwatch watch(&timings->compose);
    const BandLayout& band = layout.bands[b];
    size_t groups = static_cast<size_t>(Groups());
    // Each group's three cells and its overlays, for every row, then each
    // row's text in its parts; they all draw on pixels of their own.
    const size_t columns = 2 * source_count - 1;
    const size_t cells = count * groups * columns;
    const size_t parts = RowTextParts(band);
    pool->Run(cells + count * parts, [&](const ThreadFaces&, size_t i) {
      if (i >= cells) {
        int r = static_cast<int>((i - cells) / parts);
        DrawRowText(strips[r], band, b, first + r, characters[first + r],
                    results, options.reference,
                    static_cast<int>((i - cells) % parts));
        return;
      }
      size_t cell = i / columns;
      int column = static_cast<int>(i % columns);
      const GroupLayout& group = band.groups[cell % groups];
      Strip* strip = strips[cell / groups];
      int y = band.baseline + group.box.top * group.zoom;
      const Glyph* row = &glyphs[cell * source_count];
      if (column < source_count) {
        DrawCell(row[column], group.size, group.box, group.zoom, strip,
                 group.CellX(column), y);
        return;
      }
      int other = column - source_count;
      if (other >= options.reference) other++;
      DrawOverlay(row[options.reference], row[other], group.box, group.zoom,
                  strip, group.CellX(column), y);
    });
  }

  // Band `b`'s rows, a block at a time on strips made once for the band:
  // each block drawn, then its scanlines encoded and its strips cleared
  // while the next block's glyphs are rendered, so that the batch's tail
  // is never idle. The band's header, `captions`, goes again before every
  // kCaptionsEvery-th row.
  bool Rows(int b, Strip* captions, PngWriter* png, Progress* progress,
            std::string* error) {
    const BandLayout& band = layout.bands[b];
    int block = BlockRows(band);
    std::vector<std::unique_ptr<Strip>> made;
    std::vector<Strip*> strips;
    for (int r = 0; r < block; r++) {
      // Filled here on the workers, which also spreads the first touch of
      // the new memory over them.
      made.push_back(MakeStrip(band.row_height, error, false));
      if (made.back() == nullptr) return false;
      strips.push_back(made.back().get());
    }
    {
      Stopwatch watch(&timings->compose);
      ClearStrips(strips);
    }
    size_t groups = static_cast<size_t>(Groups());
    auto cells_of = [&](int first) {
      return std::min(block, Characters() - first) * groups;
    };
    std::vector<Glyph> glyphs(cells_of(0) * source_count);
    {
      Stopwatch watch(&timings->render);
      pool->Run(glyphs.size() / source_count, RenderBlock(b, 0, &glyphs));
    }
    for (int c = 0; c < Characters(); c += block) {
      int count = std::min(block, Characters() - c);
      DrawBlock(b, c, count, glyphs, strips);
      int next = c + block;
      std::vector<Glyph> later(
          next < Characters() ? cells_of(next) * source_count : 0);
      glyphs = std::vector<Glyph>();
      std::vector<Strip*> drawn;
      for (int r = 0; r < count; r++) {
        if (c + r > 0 && (c + r) % kCaptionsEvery == 0)
          drawn.push_back(captions);
        drawn.push_back(strips[r]);
      }
      if (!WriteStrips(drawn, png, next < Characters(),
                       later.size() / source_count,
                       RenderBlock(b, next, &later), captions))
        return false;
      glyphs = std::move(later);
      progress->Advance(count);
    }
    return true;
  }

  // Rows drawn at once: as many as fit in about 64 MB of strips, up to 26
  // (half the characters).
  int BlockRows(const BandLayout& band) const {
    double strip = 4.0 * layout.width * band.row_height;
    double rows = 64.0 * 1024 * 1024 / strip;
    return rows < 1 ? 1 : rows > 26 ? 26 : static_cast<int>(rows);
  }

  // A strip, or why it cannot be made.
  std::unique_ptr<Strip> MakeStrip(int height, std::string* error,
                                   bool filled = true) {
    auto strip = std::make_unique<Strip>(layout.width, height, filled);
    if (strip->Valid()) return strip;
    *error =
        "cannot make a drawing surface of " + SizeText(layout.width, height);
    return nullptr;
  }

  // The whole picture; false with the reason in `error` when a surface
  // could not be made (the writer holds its own errors).
  bool Picture(PngWriter* png, Progress* progress, std::string* error) {
    FontNames names = ReadFontNames(source_count);
    {
      auto header = MakeStrip(HeaderHeight(source_count), error);
      if (header == nullptr) return false;
      {
        Stopwatch watch(&timings->compose);
        DrawHeader(header.get(), results.names, names, options.reference,
                   Widen(ModeName(options)));
      }
      if (!WriteStrips({header.get()}, png)) return false;
    }
    for (int b = 0; b < Bands(); b++) {
      auto header = MakeStrip(kBandHeaderHeight, error);
      if (header == nullptr) return false;
      {
        Stopwatch watch(&timings->compose);
        DrawBandHeader(header.get(), layout.bands[b], results.names,
                       options.reference);
      }
      if (!WriteStrips({header.get()}, png)) return false;
      if (!Rows(b, header.get(), png, progress, error)) return false;
    }
    // The margin under the last band.
    auto bottom = MakeStrip(kMargin, error);
    return bottom != nullptr && WriteStrips({bottom.get()}, png);
  }
};

class GlyphPicture : public FileProduct {
 public:
  using FileProduct::FileProduct;

  bool Check(RunResults& run, std::string* error) override {
    // A picture that cannot be made stops the run before anything is
    // drawn: no output then replaces a file.
    std::string too_large = PictureTooLarge(run.glyph_pass.layout);
    if (too_large.empty()) return true;
    *error = "cannot make the picture " + path() + ": " + too_large;
    return false;
  }

  bool Draw(RunResults& run, std::string* error) override {
    Sheet sheet(run);
    std::string reason;
    Progress progress(static_cast<size_t>(sheet.Bands()) * sheet.Characters());
    PngWriter png;
    bool drawn = png.Start(stream(), sheet.layout.width, sheet.layout.height,
                           run.options.png) &&
                 sheet.Picture(&png, &progress, &reason);
    Stopwatch watch(&run.timings->png);
    drawn = png.Finish() && drawn;
    if (!drawn && reason.empty()) reason = png.error();
    // Kept glyphs go before the text's are made.
    run.glyph_pass.kept.clear();
    return Close(drawn, reason, error);
  }
};

}  // namespace

std::unique_ptr<Product> MakeGlyphPicture(const std::string& path) {
  return std::make_unique<GlyphPicture>(path);
}

}  // namespace sheet
