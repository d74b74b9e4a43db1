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
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sheet/baseline/baseline.h"
#include "sheet/cli/exit_codes.h"
#include "sheet/draw/compose.h"
#include "sheet/draw/encode.h"
#include "sheet/draw/png_writer.h"
#include "sheet/fonts/charset.h"
#include "sheet/fonts/fonts.h"
#include "sheet/glyphs/layout.h"
#include "sheet/glyphs/measure.h"
#include "sheet/glyphs/render.h"
#include "sheet/glyphs/table.h"
#include "sheet/io/inputs.h"
#include "sheet/io/outputs.h"
#include "sheet/io/progress.h"
#include "sheet/io/row_key.h"
#include "sheet/io/summary.h"
#include "sheet/io/timing.h"
#include "sheet/pool.h"
#include "sheet/report/parts.h"
#include "sheet/report/report.h"
#include "sheet/text/picture.h"
#include "sheet/text/shape.h"

namespace sheet {

namespace {

// Every error of the run, one line; the user's bytes in it (a path, a
// field of a baseline) escaped, so that a terminal obeys none of them.
void Fail(const std::string& message) {
  std::fprintf(stderr, "glyphmere-sheet: %s\n", Escaped(message).c_str());
}

// The largest picture the sheet makes: libpng's own default limit on a
// side, where common readers stop too; and a row's strip must fit in one
// DIB section (under 2 GiB).
constexpr int64_t kMaxPictureSide = 1000000;
constexpr int64_t kMaxStripBytes = INT32_MAX;

std::string Size(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " px";
}

// Why a picture of this size cannot be made; empty when it can.
std::string TooLarge(int64_t width, int64_t height) {
  if (width > kMaxPictureSide || height > kMaxPictureSide)
    return "a picture of " + Size(width, height) + " is too large (at most " +
           std::to_string(kMaxPictureSide) + " px a side)";
  return "";
}

// Why the picture of `layout` cannot be made; empty when it can.
std::string PictureTooLarge(const SheetLayout& layout) {
  std::string too_large = TooLarge(layout.width, layout.height);
  if (!too_large.empty()) return too_large;
  for (const BandLayout& band : layout.bands)
    if (4 * static_cast<int64_t>(layout.width) * band.row_height >
        kMaxStripBytes)
      return "a row of " + Size(layout.width, band.row_height) +
             " is too large to draw";
  return "";
}

struct Run {
  Run(const Options& o, Timings* t)
      : options(o),
        source_count(o.sources.Count()),
        timings(t),
        mode(ModeOf(o.hinting)),
        cache(MakesText(o) ? GlyphCache::kKeptBytes : kReportTextBytes) {}

  const Options& options;
  const int source_count;
  Timings* timings;
  RenderingMode mode;
  std::u16string characters;
  // The sources with the paths their faces were found at.
  Sources sources;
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
  // The text: its lines, each shaped in every source at every size and
  // weight, and the glyphs they use.
  std::vector<std::u32string> lines;
  TextResults text;
  // Without the text's picture, the glyphs kept serve only the text's own
  // pass and the report's parts, which render the others again: a smaller
  // budget keeps a report of many sizes in bounded memory.
  static constexpr size_t kReportTextBytes = 64u << 20;
  GlyphCache cache;
  // The report (--html): its folder, and the changes a baseline found.
  std::unique_ptr<ReportFolder> report;
  ReportChanges report_changes;
  // Each row against the baselines' (empty tables without them).
  Changes changes;

  void Keep(size_t index, Glyph* glyph) {
    // The coverage and the gray image, about the same size each.
    size_t bytes = 2 * glyph->coverage.size() + 256;
    if (kept_bytes.fetch_add(bytes) + bytes > kKeptBytes) return;
    kept[index] = std::move(*glyph);
    is_kept[index] = 1;
  }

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

  // The text's pass: each line shaped in every source at one size and
  // weight a task, and its characters measured against the reference's.
  void ShapeLines() {
    Stopwatch watch(&timings->text);
    TextGrid g = {static_cast<int>(options.sizes.size()),
                  static_cast<int>(options.weights.size()),
                  static_cast<int>(lines.size()), source_count};
    text.Resize(g);
    text.names = sources.Names();
    size_t tasks = g.Tasks();
    pool->Run(tasks, [&](const ThreadFaces& faces, size_t task) {
      // The last size first, as in the glyphs' pass.
      LineKey k = g.Key((tasks - 1 - task) * g.sources);
      int weight = options.weights[k.band];
      std::vector<ShapedLine> shaped(source_count);
      for (int s = 0; s < source_count; s++)
        shaped[s] = ShapeLine(faces, s, weight, options.sizes[k.group],
                              lines[k.line], mode, &cache);
      MeasureLines(shaped.data(), source_count, options.reference);
      for (int s = 0; s < source_count; s++)
        text.At(k.group, k.band, k.line, s) = std::move(shaped[s]);
    });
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
        std::vector<Glyph> glyphs(source_count);
        for (int s = 0; s < source_count; s++)
          glyphs[s] = RenderGlyph(faces.face[s][weight], options.sizes[k.group],
                                  characters[k.character], mode);
        for (int s = 0; s < source_count; s++)
          results.At(k.group, k.band, k.character, s) = Measure(
              glyphs[s], glyphs[options.reference], s == options.reference);
        for (int s = 0; s < source_count; s++)
          Keep(grid.Index({k.group, k.band, k.character, s}), &glyphs[s]);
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
                           Characters(), source_count);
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

  // What the report reads of the run (its index also the fonts' names and
  // the changes, added at the end).
  ReportInput Report() const {
    ReportInput input;
    input.options = &options;
    input.results = &results;
    input.layout = &layout;
    input.characters = &characters;
    input.text = &text;
    input.lines = &lines;
    input.sources = &sources;
    return input;
  }

  // The report's parts that go beside each size group and band, `kind`'s
  // files a part, made a part a task by `write(faces, group, band, files,
  // error)`, the largest size first; a batch of parts at a time, each
  // batch's files closed before the next is opened, so that a run of many
  // sizes holds few files open. False with the first reason in `error`.
  using PartTask = std::function<bool(const ThreadFaces&, int, int,
                                      std::FILE* const*, std::string*)>;
  bool ReportParts(const std::vector<std::string>& kinds, const PartTask& write,
                   std::string* error) {
    constexpr size_t kBatch = 64;
    const size_t parts =
        static_cast<size_t>(options.sizes.size()) * options.weights.size();
    const int bands = static_cast<int>(options.weights.size());
    for (size_t first = 0; first < parts; first += kBatch) {
      const size_t count = std::min(kBatch, parts - first);
      std::vector<std::FILE*> files;
      for (size_t k = 0; k < count; k++) {
        size_t part = parts - 1 - (first + k);
        int g = static_cast<int>(part) / bands,
            b = static_cast<int>(part) % bands;
        for (const std::string& kind : kinds) {
          int size = options.sizes[g], weight = options.weights[b];
          files.push_back(report->Add(
              kind == "atlas" ? AtlasName(g, size, weight)
                              : PartName(kind.c_str(), g, size, weight),
              error));
          if (files.back() == nullptr) return false;
        }
      }
      std::vector<std::string> errors(count);
      pool->Run(count, [&](const ThreadFaces& faces, size_t k) {
        size_t part = parts - 1 - (first + k);
        write(faces, static_cast<int>(part) / bands,
              static_cast<int>(part) % bands, &files[k * kinds.size()],
              &errors[k]);
      });
      for (const std::string& reason : errors)
        if (!reason.empty()) {
          *error = reason;
          return false;
        }
      if (!report->CloseParts(error)) return false;
    }
    return true;
  }

  // The report's pictures of the cells, drawn by the sheet's painter at
  // one pixel a pixel (the page magnifies them; above zoom 1 without the
  // outline, which the page draws), and its parts of the glyphs' rows and
  // coverage, with the glyphs of pass 1 where they were
  // kept.
  bool ReportCells(std::string* error) {
    Stopwatch watch(&timings->report);
    const ReportInput input = Report();
    return ReportParts(
        {"atlas", "cells"},
        [&](const ThreadFaces& faces, int g, int b, std::FILE* const* files,
            std::string* reason) {
          CellsPart part(input, g, b);
          if (!part.Start(files[0], files[1], reason)) return false;
          int weight = options.weights[b];
          for (int c = 0; c < Characters(); c++) {
            std::vector<Glyph> rendered(source_count);
            std::vector<const Glyph*> row(source_count);
            for (int s = 0; s < source_count; s++) {
              size_t index = grid.Index({g, b, c, s});
              if (is_kept[index]) {
                row[s] = &kept[index];
              } else {
                rendered[s] =
                    RenderGlyph(faces.face[s][weight], options.sizes[g],
                                characters[c], mode);
                row[s] = &rendered[s];
              }
            }
            if (!part.Row(c, row, reason)) return false;
          }
          return part.Finish(reason);
        },
        error);
  }

  // The report's parts of the text, the images of its glyphs taken from
  // the text pass's cache where it kept them.
  bool ReportText(std::string* error) {
    Stopwatch watch(&timings->report);
    const ReportInput input = Report();
    return ReportParts(
        {"text"},
        [&](const ThreadFaces& faces, int g, int b, std::FILE* const* files,
            std::string* reason) {
          int weight = options.weights[b], size = options.sizes[g];
          auto image = [&](int s, unsigned index) {
            FT_Face face = faces.face[s][weight];
            std::shared_ptr<const Glyph> glyph =
                cache.Get(s, weight, size, index, face, mode);
            if (glyph == nullptr)
              glyph = std::make_shared<const Glyph>(
                  RenderGlyphIndex(face, size, index, mode));
            return glyph;
          };
          return WriteTextPart(files[0], input, g, b, image, reason);
        },
        error);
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
    *error = "cannot make a drawing surface of " + Size(layout.width, height);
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

// The exit code of an input that cannot be used, of the two its kind has.
int ExitCode(InputError error, int unreadable, int invalid) {
  return error == InputError::kUnreadable ? unreadable : invalid;
}

int CannotWrite(const std::string& path, const std::string& reason) {
  Fail("cannot write " + path + ": " + reason);
  return kExitCannotWrite;
}

// What the report badges: each row's change by name, and the rows gone, as
// the tables key them. Empty without a baseline.
ReportChanges ReportChangesOf(const Changes& changes) {
  ReportChanges names;
  if (changes.glyphs.compared) {
    for (const RowChange& row : changes.glyphs.rows)
      names.glyphs.push_back(ChangeName(row.change));
    for (const RowChange& row : changes.glyphs.gone) {
      const GlyphRow& r = changes.glyphs.baseline[row.before];
      names.glyphs_gone.push_back(
          GlyphRowKey(r.size, r.weight, r.codepoint, r.source));
    }
  }
  if (changes.text.compared) {
    for (const RowChange& row : changes.text.rows)
      names.text.push_back(ChangeName(row.change));
    for (const RowChange& row : changes.text.gone) {
      const TextRow& r = changes.text.baseline[row.before];
      names.text_gone.push_back(TextRowKey(r.size, r.weight, r.line,
                                           r.character, r.codepoint, r.source));
    }
  }
  return names;
}

// An output of the run, opened when the run makes it.
struct Output {
  std::unique_ptr<OutputFile> file;
  bool written = false;  // complete and closed
  std::string error;     // why not
  bool Made() const { return file != nullptr; }
};

bool OpenOutput(const std::string& path, bool made, Output* output) {
  if (!made) return true;
  output->file = std::make_unique<OutputFile>(path);
  return output->file->Open(&output->error);
}

// Closes a written output; false, with the reason, when it was not.
bool CloseOutput(bool written, Output* output) {
  std::string reason;
  output->written = output->file->Close(&reason) && written;
  if (!output->written && output->error.empty())
    output->error = reason.empty() ? "a write failed" : reason;
  return output->written;
}

int Make(Run* run, bool quiet) {
  const Options& options = run->options;
  Timings* timings = run->timings;
  auto start = Clock::now();
  // The glyphs are measured for their picture, their table, the report
  // or their baseline, the lines for theirs.
  bool html = !options.html.empty();
  bool glyphs = MakesGlyphs(options) || !options.csv.empty() || html ||
                !options.baseline.empty();
  bool text = MakesText(options) || !options.text_csv.empty() || html ||
              !options.text_baseline.empty();
  std::string error;
  if (text) {
    InputError read =
        LoadLines(options.texts, options.text_file, &run->lines, &error);
    if (read != InputError::kNone) {
      Fail(error);
      return ExitCode(read, kExitNoText, kExitBadText);
    }
  }
  // A baseline that cannot be used stops the run before it writes.
  Changes& changes = run->changes;
  if (!options.baseline.empty()) {
    changes.glyphs.compared = true;
    changes.glyphs.path = options.baseline;
    InputError read = ReadGlyphBaseline(options.baseline,
                                        options.sources.Name(options.reference),
                                        &changes.glyphs.baseline, &error);
    if (read != InputError::kNone) {
      Fail(error);
      return ExitCode(read, kExitNoBaseline, kExitBadBaseline);
    }
  }
  if (!options.text_baseline.empty()) {
    changes.text.compared = true;
    changes.text.path = options.text_baseline;
    InputError read = ReadTextBaseline(options.text_baseline,
                                       options.sources.Name(options.reference),
                                       &changes.text.baseline, &error);
    if (read != InputError::kNone) {
      Fail(error);
      return ExitCode(read, kExitNoBaseline, kExitBadBaseline);
    }
  }
  run->sources = options.sources;
  FontsError fonts = OpenFontSet(options.dir, &run->sources);
  switch (fonts.kind) {
    case FontsError::kNone:
      break;
    case FontsError::kNoFreeType:
      return kExitSoftware;
    case FontsError::kFontSetFile:
      // The six files end the run as they end the dialog program.
      return fonts.font_set_code;
    case FontsError::kSourceFile:
      return kExitNoFont;
  }
  run->characters = ResolveChars(options.chars, LoadCharacters(),
                                 MainFace(options.reference, 0));
  if (run->characters.empty()) {
    Fail("--chars names no character of the reference, " +
         options.sources.Name(options.reference));
    return kExitNoCharacters;
  }

  Output picture, table, text_picture, text_table, changes_table;
  const struct {
    const char* name;
    const std::string& path;
    bool made;
    Output* output;
  } outputs[] = {
      {"--out", options.out, MakesGlyphs(options), &picture},
      {"--csv", options.csv, !options.csv.empty(), &table},
      {"--text-out", options.text_out, MakesText(options), &text_picture},
      {"--text-csv", options.text_csv, !options.text_csv.empty(), &text_table},
      {"--changes-csv", options.changes_csv, !options.changes_csv.empty(),
       &changes_table},
  };
  // A font the run reads is never written, whatever name, link or hard
  // link the output reaches it by (the options have checked the others).
  for (const auto& o : outputs)
    for (int s = 0; o.made && s < run->sources.Count(); s++)
      for (const FaceFile& face : run->sources.list[s].face)
        if (face.Given() && SameFile(o.path, face.path)) {
          Fail(std::string(o.name) + " '" + o.path + "' names the font file '" +
               face.path + "'");
          return kExitUsage;
        }
  for (const auto& o : outputs)
    if (!OpenOutput(o.path, o.made, o.output))
      return CannotWrite(o.path, o.output->error);
  // The report's folder and its fixed files; the cells' pictures are
  // opened once the groups are known.
  if (html) {
    run->report = std::make_unique<ReportFolder>(options.html);
    if (!run->report->Open(&error)) return CannotWrite(options.html, error);
  }

  // More workers than cores only cost each its faces and buffers.
  int jobs = options.jobs;
  unsigned cores = std::thread::hardware_concurrency();
  if (cores > 0 && jobs > static_cast<int>(cores)) {
    jobs = static_cast<int>(cores);
    Fail("--jobs " + std::to_string(options.jobs) + " taken as " +
         std::to_string(jobs) + ", the machine's cores");
  }
  run->pool =
      std::make_unique<WorkerPool>(jobs, run->sources, options.interpreter);
  if (!run->pool->Ready()) {
    Fail("a worker thread could not open the fonts with FreeType");
    return kExitSoftware;
  }
  // Labels are measured and drawn on the workers, once this thread has
  // started the toolkit that lays them out.
  StartText();
  timings->start = Since(start);

  if (glyphs) {
    run->grid = {static_cast<int>(options.sizes.size()),
                 static_cast<int>(options.weights.size()),
                 static_cast<int>(run->characters.size()), run->source_count};
    run->results.Resize(run->grid);
    run->results.names = run->sources.Names();
    run->kept.resize(run->grid.Glyphs());
    run->is_kept.assign(run->grid.Glyphs(), 0);
    run->FixCells();
    timings->width = run->layout.width;
    timings->height = run->layout.height;
    // A picture that cannot be made stops the run before anything is
    // drawn: no output then replaces a file.
    if (picture.Made()) {
      std::string too_large = PictureTooLarge(run->layout);
      if (!too_large.empty()) {
        Fail("cannot make the picture " + options.out + ": " + too_large);
        return kExitCannotWrite;
      }
    }
  }
  // The text's pass too goes before any picture is drawn, so that a text
  // picture too large to make stops the run before work is spent on the
  // others.
  TextSheetLayout text_layout;
  if (text) run->ShapeLines();
  if (text_picture.Made()) {
    text_layout = ComputeTextLayout(run->text, options);
    std::string too_large = TooLarge(text_layout.width, text_layout.height);
    if (!too_large.empty()) {
      Fail("cannot make the picture " + options.text_out + ": " + too_large);
      return kExitCannotWrite;
    }
  }
  if (html && !run->ReportCells(&error))
    return CannotWrite(options.html, error);
  // Without the picture, the glyphs kept from pass 1 have served.
  if (!picture.Made()) run->kept = std::vector<Glyph>();
  if (picture.Made()) {
    Progress progress(static_cast<size_t>(run->Bands()) * run->Characters());
    PngWriter png;
    bool drawn = png.Start(picture.file->stream(), run->layout.width,
                           run->layout.height, options.png) &&
                 run->Picture(&png, &progress, &picture.error);
    Stopwatch watch(&timings->png);
    drawn = png.Finish() && drawn;
    if (!drawn && picture.error.empty()) picture.error = png.error();
    // Kept glyphs go before the text's are made.
    run->kept.clear();
    CloseOutput(drawn, &picture);
  }
  if (text_picture.Made()) {
    {
      FontNames names = ReadFontNames(run->source_count);
      PngWriter png;
      bool drawn =
          png.Start(text_picture.file->stream(), text_layout.width,
                    text_layout.height, options.png) &&
          DrawTextSheet(text_layout, run->text, &run->cache, run->mode, names,
                        Widen(ModeName(options)), options.png, &png,
                        run->pool.get(), timings, &text_picture.error);
      Stopwatch watch(&timings->png);
      drawn = png.Finish() && drawn;
      if (!drawn && text_picture.error.empty())
        text_picture.error = png.error();
      CloseOutput(drawn, &text_picture);
    }
  }
  if (html && !run->ReportText(&error)) return CannotWrite(options.html, error);
  // The text table's rows are many (a word list's hundreds of thousands):
  // formatted on the workers, written in order below.
  std::vector<std::string> text_rows;
  if (text_table.Made())
    text_rows = TextTableBlocks(run->text, options.sizes, options.weights,
                                run->pool.get());
  run->pool.reset();

  if (changes.glyphs.compared) {
    changes.glyphs.now = GlyphRows(run->results, options.sizes, options.weights,
                                   run->characters);
    CompareGlyphTables(options.tolerance, &changes.glyphs);
  }
  if (changes.text.compared) {
    changes.text.now =
        TextRows(run->text, options.sizes, options.weights, options.reference);
    CompareTextTables(&changes.text);
    IndexTextRows(run->text, &changes);
  }
  if (table.Made()) {
    bool written = WriteTable(table.file->stream(), run->results, options.sizes,
                              options.weights, run->characters);
    CloseOutput(written, &table);
  }
  if (text_table.Made()) {
    bool written = WriteTextTable(text_table.file->stream(), text_rows);
    CloseOutput(written, &text_table);
  }
  if (changes_table.Made()) {
    bool written = WriteChangesTable(changes_table.file->stream(), changes);
    CloseOutput(written, &changes_table);
  }
  if (html) {
    ReportInput input = run->Report();
    run->report_changes = ReportChangesOf(changes);
    input.changes = &run->report_changes;
    input.sources = &run->sources;
    input.names = ReadFontNames(run->source_count);
    Stopwatch watch(&timings->report);
    bool written = run->report->WritePage(input, &error);
    std::string reason;
    if (!run->report->Close(&reason) && written) {
      written = false;
      error = reason;
    }
    if (!written) return CannotWrite(options.html, error);
  }
  // The first output that failed is the one reported, and nothing is put in
  // place.
  for (const auto& o : outputs)
    if (o.made && !o.output->written)
      return CannotWrite(o.path, o.output->error);
  for (const auto& o : outputs) {
    if (!o.output->written) continue;
    if (!o.output->file->Commit(&error)) return CannotWrite(o.path, error);
  }
  if (html && !run->report->Commit(&error))
    return CannotWrite(options.html, error);

  if (!quiet) {
    PrintSummary(stdout, ModeName(options), run->results, options.sizes,
                 options.weights, run->characters, options.reference);
    if (text)
      PrintTextSummary(stdout, run->text, options.sizes, options.weights,
                       options.reference);
    PrintChangesSummary(stdout, changes);
    PrintClosest(stdout, &run->results, text ? &run->text : nullptr,
                 options.weights, options.reference);
  }
  std::fflush(stdout);
  if (glyphs && options.gate &&
      GateFails(run->results, options.reference, options.fail_over))
    return kExitGateFailed;
  if (text && options.marks_gate &&
      MarksGateFails(run->text, options.reference, options.fail_marks))
    return kExitGateFailed;
  if (options.fail_on_regression &&
      (changes.glyphs.Regressed() || changes.text.Regressed()))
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
