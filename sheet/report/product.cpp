// The report's part of the run: its folder opened with the other outputs,
// its pictures of cells and the text's glyph images made on the workers,
// and its page written once the baselines are compared.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sheet/draw/compose.h"
#include "sheet/draw/encode.h"
#include "sheet/draw/limits.h"
#include "sheet/draw/png_writer.h"
#include "sheet/io/row_key.h"
#include "sheet/product.h"
#include "sheet/report/report.h"

namespace sheet {

namespace {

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

// The report's images, drawn from what the passes found.
struct Images {
  explicit Images(RunResults& run)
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
        is_kept(run.glyph_pass.is_kept),
        text(run.text_pass.results),
        cache(run.text_pass.cache) {}

  const Options& options;
  const int source_count;
  Timings* timings;
  const RenderingMode& mode;
  const std::u16string& characters;
  std::unique_ptr<WorkerPool>& pool;
  const GlyphGrid& grid;
  const SheetLayout& layout;
  const Results& results;
  const std::vector<Glyph>& kept;
  const std::vector<uint8_t>& is_kept;
  const TextResults& text;
  GlyphCache& cache;
  // What the page shows of them.
  std::vector<std::vector<uint8_t>> coverage;
  ReportText text_images;

  int Groups() const { return grid.groups; }
  int Bands() const { return grid.bands; }
  int Characters() const { return grid.characters; }

  // The report's pictures of the cells, a size group and band each, drawn
  // by the sheet's painter at one pixel a pixel (the page magnifies them;
  // above zoom 1 without the outline, which the page draws),
  // and every glyph's coverage; a picture a task, largest size first, with
  // the glyphs of pass 1 where they were kept. False with the first reason
  // in `error`.
  bool ReportCells(const std::vector<std::FILE*>& files, std::string* error) {
    Stopwatch watch(&timings->report);
    coverage.assign(results.rows.size(), {});
    size_t pictures = static_cast<size_t>(Groups()) * Bands();
    std::vector<std::string> errors(pictures);
    const int columns = 2 * source_count - 1;
    pool->Run(pictures, [&](const ThreadFaces& faces, size_t task) {
      size_t picture = pictures - 1 - task;
      int g = static_cast<int>(picture / Bands());
      int b = static_cast<int>(picture % Bands());
      const GroupLayout& group = layout.bands[b].groups[g];
      int width = group.box.Width(), height = group.box.Height();
      if (4.0 * width * columns * height * Characters() > kMaxStripBytes) {
        errors[picture] = "the cells of " + std::to_string(group.size) +
                          " px are too large for one picture";
        return;
      }
      Strip atlas(width * columns, height * Characters());
      if (!atlas.Valid()) {
        errors[picture] = "cannot make a drawing surface of " +
                          SizeText(atlas.width(), atlas.height());
        return;
      }
      int weight = options.weights[b];
      for (int c = 0; c < Characters(); c++) {
        std::vector<Glyph> rendered(source_count);
        std::vector<const Glyph*> row(source_count);
        for (int s = 0; s < source_count; s++) {
          size_t index = grid.Index({g, b, c, s});
          if (is_kept[index]) {
            row[s] = &kept[index];
          } else {
            rendered[s] = RenderGlyph(faces.face[s][weight], group.size,
                                      characters[c], mode);
            row[s] = &rendered[s];
          }
          coverage[index] = row[s]->coverage;
          // Above zoom 1 the page draws the outline itself, one screen
          // pixel wide on the advance box's edges, over the cell drawn
          // without it, as the glyph sheet does: magnified with the cell,
          // it would hide the glyph pixels under it.
          if (group.zoom > 1)
            DrawCellUnderOutline(*row[s], group.size, group.box, &atlas,
                                 s * width, c * height);
          else
            DrawCell(*row[s], group.size, group.box, 1, &atlas, s * width,
                     c * height);
        }
        int column = source_count;
        for (int s = 0; s < source_count; s++) {
          if (s == options.reference) continue;
          DrawOverlay(*row[options.reference], *row[s], group.box, 1, &atlas,
                      column++ * width, c * height);
        }
      }
      PngSettings settings = options.png;
      settings.pieces = false;
      // These small pictures of cells and overlays come out a few per cent
      // larger with the Up filter than with none (measured on the demo set).
      settings.filters = 0x08;  // PNG_FILTER_NONE
      PngWriter png;
      std::vector<const uint32_t*> rows;
      for (int y = 0; y < atlas.height(); y++) rows.push_back(atlas.Row(y));
      // Through libpng on this worker: no pieces, so no other worker is
      // asked for.
      bool ok =
          png.Start(files[picture], atlas.width(), atlas.height(), settings) &&
          EncodeScanlines(rows, atlas.width(), settings, &png, nullptr);
      ok = png.Finish() && ok;
      if (!ok)
        errors[picture] = png.error().empty() ? "a write failed" : png.error();
    });
    for (const std::string& reason : errors)
      if (!reason.empty()) {
        *error = reason;
        return false;
      }
    return true;
  }

  // The report's images of the text's glyphs: a size, weight and source a
  // task, each glyph index once, from the text pass's cache where it was
  // kept.
  void ReportTextImages() {
    Stopwatch watch(&timings->report);
    const TextGrid& g = text.grid;
    size_t tasks = static_cast<size_t>(g.groups) * g.bands * source_count;
    std::vector<std::vector<ReportImage>> images(tasks);
    text_images.glyph_images.assign(text.lines.size(), {});
    auto key = [&](size_t task, int line) {
      return g.Index({static_cast<int>(task / source_count / g.bands),
                      static_cast<int>(task / source_count % g.bands), line,
                      static_cast<int>(task % source_count)});
    };
    pool->Run(tasks, [&](const ThreadFaces& faces, size_t task) {
      LineKey k = g.Key(key(task, 0));
      int weight = options.weights[k.band];
      int size = options.sizes[k.group];
      std::unordered_map<unsigned, int> seen;
      for (int l = 0; l < g.lines; l++) {
        size_t i = key(task, l);
        const ShapedLine& line = text.lines[i];
        std::vector<int>& ids = text_images.glyph_images[i];
        ids.assign(line.glyphs.size(), -1);
        for (size_t n = 0; n < line.glyphs.size(); n++) {
          const ShapedGlyph& glyph = line.glyphs[n];
          if (!glyph.drawn) continue;
          auto found = seen.find(glyph.glyph);
          if (found != seen.end()) {
            ids[n] = found->second;
            continue;
          }
          FT_Face face = faces.face[k.source][weight];
          std::shared_ptr<const Glyph> kept_glyph =
              cache.Get(k.source, weight, size, glyph.glyph, face, mode);
          Glyph own;
          if (kept_glyph == nullptr)
            own = RenderGlyphIndex(face, size, glyph.glyph, mode);
          const Glyph& image = kept_glyph != nullptr ? *kept_glyph : own;
          const Extents& e = image.extents;
          ReportImage r;
          if (e.Drawn()) r = {e.left, e.top, e.width, e.rows, image.coverage};
          ids[n] = seen[glyph.glyph] = static_cast<int>(images[task].size());
          images[task].push_back(std::move(r));
        }
      }
    });
    for (size_t task = 0; task < tasks; task++) {
      int offset = static_cast<int>(text_images.images.size());
      for (int l = 0; l < g.lines; l++)
        for (int& id : text_images.glyph_images[key(task, l)])
          if (id >= 0) id += offset;
      for (ReportImage& image : images[task])
        text_images.images.push_back(std::move(image));
    }
  }
};

class Report : public Product {
 public:
  explicit Report(const std::string& dir) : folder_(dir) {}

  // The folder and its fixed files; the cells' pictures are opened once
  // the groups are known.
  bool Open(std::string* error) override {
    std::string reason;
    if (folder_.Open(&reason)) return true;
    *error = CannotWrite(reason);
    return false;
  }

  bool Draw(RunResults& run, std::string* error) override {
    images_ = std::make_unique<Images>(run);
    const Options& options = run.options;
    std::string reason;
    std::vector<std::FILE*> files;
    for (int g = 0; g < images_->Groups(); g++)
      for (int b = 0; b < images_->Bands(); b++) {
        files.push_back(folder_.Add(
            AtlasName(g, options.sizes[g], options.weights[b]), &reason));
        if (files.back() == nullptr) {
          *error = CannotWrite(reason);
          return false;
        }
      }
    if (!images_->ReportCells(files, &reason)) {
      *error = CannotWrite(reason);
      return false;
    }
    images_->ReportTextImages();
    return true;
  }

  bool Write(RunResults& run, std::string* error) override {
    const Options& options = run.options;
    ReportInput input;
    input.options = &options;
    input.results = &run.glyph_pass.results;
    input.layout = &run.glyph_pass.layout;
    input.characters = &run.characters;
    input.coverage = &images_->coverage;
    input.text = &run.text_pass.results;
    input.lines = &run.text_pass.lines;
    input.text_images = &images_->text_images;
    changes_ = ReportChangesOf(run.changes);
    input.changes = &changes_;
    input.sources = &run.sources;
    input.names = ReadFontNames(run.source_count);
    Stopwatch watch(&run.timings->report);
    std::string reason;
    bool written = folder_.WritePage(input, &reason);
    std::string closing;
    if (!folder_.Close(&closing) && written) {
      written = false;
      reason = closing;
    }
    if (!written) *error = CannotWrite(reason);
    return written;
  }

  bool Commit(std::string* error) override {
    std::string reason;
    if (folder_.Commit(&reason)) return true;
    *error = CannotWrite(reason);
    return false;
  }

 private:
  std::string CannotWrite(const std::string& reason) const {
    return "cannot write " + folder_.dir() + ": " + reason;
  }

  ReportFolder folder_;
  std::unique_ptr<Images> images_;
  ReportChanges changes_;
};

}  // namespace

std::unique_ptr<Product> MakeReport(const std::string& dir) {
  return std::make_unique<Report>(dir);
}

}  // namespace sheet
