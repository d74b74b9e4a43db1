// Pass 2 goes a block of rows at a time: the rows' glyphs taken from pass
// 1 or rendered again, their cells, overlays and text drawn on the
// workers, their scanlines compressed there in pieces and written, and the
// strips drawn on again for the next block.
#include "sheet/glyphs/picture.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "sheet/draw/compose.h"
#include "sheet/draw/encode.h"
#include "sheet/draw/limits.h"
#include "sheet/draw/pages.h"
#include "sheet/draw/png_writer.h"
#include "sheet/io/progress.h"
#include "sheet/product.h"

namespace sheet {

std::string PictureTooLarge(const SheetLayout& layout) {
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
        rows, strips.front()->width(), options.png, png, pool.get(),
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

  // Pass 2 for rows [first, first + count) of the page's band `band`, a
  // block (`first` a character of the run's): its glyphs, glyphs[(row *
  // groups + group) * source_count + source] for the page's groups, taken
  // from pass 1 or rendered by task(faces, i) for i up to glyphs.size() /
  // source_count.
  Task RenderBlock(const BandLayout* band, int first,
                   std::vector<Glyph>* glyphs) {
    return [this, band, first, glyphs](const ThreadFaces& faces, size_t task) {
      size_t groups = band->groups.size();
      int b = band->band;
      int weight = options.weights[b];
      // The last row's largest size first and its smallest last, so that
      // the batch ends on small tasks.
      size_t cell = glyphs->size() / source_count - 1 - task;
      int g = band->groups[cell % groups].group;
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

  // The block's cells, overlays and text drawn on its cleared strips;
  // `meanwhile` as WorkerPool::Run's.
  void DrawBlock(const BandLayout& band, int first, int count,
                 const std::vector<Glyph>& glyphs,
                 const std::vector<Strip*>& strips,
                 const std::function<void()>& meanwhile = {}) {
    Stopwatch watch(&timings->compose);
    const int b = band.band;
    size_t groups = band.groups.size();
    // Each group's three cells and its overlays, for every row, then each
    // row's text in its parts; they all draw on pixels of their own.
    const size_t columns = 2 * source_count - 1;
    const size_t cells = count * groups * columns;
    const size_t parts = RowTextParts(band);
    pool->Run(
        cells + count * parts,
        [&](const ThreadFaces&, size_t i) {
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
        },
        meanwhile);
  }

  // Band `b`'s rows, a block at a time on strips made once for the band:
  // each block drawn, then its scanlines encoded and its strips cleared
  // while the next block's glyphs are rendered, so that the batch's tail
  // is never idle. The band's header, `captions`, goes again before every
  // kCaptionsEvery-th row. The page's header, `*header` when the band is
  // the page's first (else null), and `captions` are drawn by
  // `draw_headers` on this thread while the workers draw the first block,
  // then written before it, and the page's header given back: drawn
  // through the toolkit alone, they would leave the workers idle.
  bool Rows(const SheetLayout& page, const BandLayout& band, Strip* captions,
            std::unique_ptr<Strip>* header,
            const std::function<void()>& draw_headers, PngWriter* png,
            Progress* progress, std::string* error) {
    auto write_headers = [&] {
      std::vector<Strip*> headers = {captions};
      if (*header != nullptr) headers.insert(headers.begin(), header->get());
      if (!WriteStrips(headers, png)) return false;
      pool->Delete(std::move(*header));
      return true;
    };
    int block = BlockRows(page.width, band);
    // The band before's strips given back first, not held with these.
    pool->RunDeferred();
    std::vector<std::unique_ptr<Strip>> made;
    std::vector<Strip*> strips;
    for (int r = 0; r < block; r++) {
      // Filled here on the workers, which also spreads the first touch of
      // the new memory over them.
      made.push_back(MakeStrip(page.width, band.row_height, error, false));
      if (made.back() == nullptr) return false;
      strips.push_back(made.back().get());
    }
    {
      Stopwatch watch(&timings->compose);
      ClearStrips(strips);
    }
    size_t groups = band.groups.size();
    const int start = page.first_character;
    const int end = start + page.characters;
    auto cells_of = [&](int first) {
      return std::min(block, end - first) * groups;
    };
    std::vector<Glyph> glyphs(cells_of(start) * source_count);
    {
      Stopwatch watch(&timings->render);
      pool->Run(glyphs.size() / source_count,
                RenderBlock(&band, start, &glyphs));
    }
    if (start == end) {
      draw_headers();
      if (!write_headers()) return false;
    }
    for (int c = start; c < end; c += block) {
      int count = std::min(block, end - c);
      if (c == start) {
        DrawBlock(band, c, count, glyphs, strips, draw_headers);
        if (!write_headers()) return false;
      } else {
        DrawBlock(band, c, count, glyphs, strips);
      }
      int next = c + block;
      std::vector<Glyph> later(next < end ? cells_of(next) * source_count : 0);
      glyphs = std::vector<Glyph>();
      // The captions go again by the page's own rows, as on a sheet of the
      // page's characters alone.
      std::vector<Strip*> drawn;
      for (int r = 0; r < count; r++) {
        const int row = c - start + r;
        if (row > 0 && row % kCaptionsEvery == 0) drawn.push_back(captions);
        drawn.push_back(strips[r]);
      }
      if (!WriteStrips(drawn, png, next < end, later.size() / source_count,
                       RenderBlock(&band, next, &later), captions))
        return false;
      glyphs = std::move(later);
      progress->Advance(count);
    }
    // Given back on the workers, in the next batches: unmapping the band's
    // strips here would hold up the next band.
    for (std::unique_ptr<Strip>& strip : made) pool->Delete(std::move(strip));
    return true;
  }

  // Rows drawn at once: as many as fit in about 64 MB of strips, up to 26
  // (half the characters).
  int BlockRows(int width, const BandLayout& band) const {
    double strip = 4.0 * width * band.row_height;
    double rows = 64.0 * 1024 * 1024 / strip;
    return rows < 1 ? 1 : rows > 26 ? 26 : static_cast<int>(rows);
  }

  // A strip, or why it cannot be made.
  std::unique_ptr<Strip> MakeStrip(int width, int height, std::string* error,
                                   bool filled = true) {
    auto strip = std::make_unique<Strip>(width, height, filled);
    if (strip->Valid()) return strip;
    *error = "cannot make a drawing surface of " + SizeText(width, height);
    return nullptr;
  }

  // A whole page; false with the reason in `error` when a surface could not
  // be made (the writer holds its own errors).
  bool Picture(const SheetLayout& page, PngWriter* png, Progress* progress,
               std::string* error) {
    FontNames names = ReadFontNames(source_count);
    // The workers draw text while this thread draws the headers: the
    // toolkit is started here first, not by the headers as the workers
    // draw.
    StartText();
    auto header = MakeStrip(page.width, HeaderHeight(source_count), error);
    if (header == nullptr) return false;
    for (const BandLayout& band : page.bands) {
      auto captions = MakeStrip(page.width, kBandHeaderHeight, error);
      if (captions == nullptr) return false;
      // Timed with the block they are drawn beside.
      auto draw_headers = [&] {
        if (header != nullptr)
          DrawHeader(header.get(), results.names, names, options.reference,
                     Widen(ModeName(options)));
        DrawBandHeader(captions.get(), band, results.names, options.reference);
      };
      if (!Rows(page, band, captions.get(), &header, draw_headers, png,
                progress, error))
        return false;
      pool->Delete(std::move(captions));
    }
    // The margin under the last band.
    auto bottom = MakeStrip(page.width, kMargin, error);
    return bottom != nullptr && WriteStrips({bottom.get()}, png);
  }
};

class GlyphPicture : public PagedProduct {
 public:
  using PagedProduct::PagedProduct;

  bool Check(RunResults& run, std::string* error) override {
    // A picture that cannot be made stops the run before anything is
    // drawn: no output then replaces a file.
    const GlyphPass& pass = run.glyph_pass;
    std::string too_large = pass.pages_possible ? "" : pass.pages_error;
    for (const SheetLayout& page : pass.pages)
      if (too_large.empty()) too_large = PictureTooLarge(page);
    if (!too_large.empty()) {
      *error = "cannot make the picture " + path() + ": " + too_large;
      return false;
    }
    std::vector<PageEntry> entries;
    for (size_t p = 0; p < pass.pages.size(); p++)
      entries.push_back({PageName(path(), static_cast<int>(p)),
                         pass.pages[p].width, pass.pages[p].height,
                         GlyphPageHolds(pass.pages[p], pass.grid.characters)});
    return OpenPages(run, "--out", "glyph sheet", entries, error);
  }

  bool Draw(RunResults& run, std::string* error) override {
    Sheet sheet(run);
    const std::vector<SheetLayout>& pages = run.glyph_pass.pages;
    size_t rows = 0;
    for (const SheetLayout& page : pages)
      rows += page.bands.size() * page.characters;
    Progress progress(rows);
    bool closed = true;
    for (size_t p = 0; p < pages.size() && closed; p++) {
      std::string reason;
      PngWriter png;
      bool drawn = png.Start(PageStream(p), pages[p].width, pages[p].height,
                             run.options.png) &&
                   sheet.Picture(pages[p], &png, &progress, &reason);
      Stopwatch watch(&run.timings->png);
      drawn = png.Finish() && drawn;
      if (!drawn && reason.empty()) reason = png.error();
      closed = ClosePage(p, drawn, reason, error);
    }
    // Kept glyphs go before the text's are made.
    run.glyph_pass.kept.clear();
    return closed;
  }
};

}  // namespace

std::unique_ptr<Product> MakeGlyphPicture(const std::string& path) {
  return std::make_unique<GlyphPicture>(path);
}

}  // namespace sheet
