// Pass 1 renders and measures every glyph on the workers and keeps its row
// of the table, from which each size group's cell and columns are fixed,
// and the glyph itself while memory allows.
#include "sheet/glyphs/pass.h"

#include <algorithm>
#include <utility>

#include "sheet/draw/compose.h"
#include "sheet/draw/pages.h"

namespace sheet {

void GlyphPass::Keep(size_t index, Glyph* glyph) {
  // The coverage and the gray image, about the same size each.
  size_t bytes = 2 * glyph->coverage.size() + 256;
  if (kept_bytes.fetch_add(bytes) + bytes > kKeptBytes) return;
  kept[index] = std::move(*glyph);
  is_kept[index] = 1;
}

namespace {

struct Pass {
  const Options& options;
  const int source_count;
  Timings* timings;
  const RenderingMode& mode;
  const std::u16string& characters;
  WorkerPool* pool;
  GlyphPass* pass;
  GlyphGrid& grid;
  Results& results;
  std::vector<int>& zooms;
  SheetLayout& layout;

  int Groups() const { return grid.groups; }
  int Bands() const { return grid.bands; }
  int Characters() const { return grid.characters; }
  void Keep(size_t index, Glyph* glyph) { pass->Keep(index, glyph); }

  // Every glyph rendered and measured against the reference, a character
  // at one size and weight a task; then the cells and columns that hold
  // every glyph and label of a group.
  void FixCells(const std::function<void()>& meanwhile) {
    // The labels' characters measured here while the workers render.
    LabelCharacters known;
    {
      Stopwatch watch(&timings->render);
      size_t cells = grid.Cells();
      pool->Run(
          cells,
          [&](const ThreadFaces& faces, size_t task) {
            // The last size first, so that the batch ends on small tasks when
            // the sizes are given smallest first.
            GlyphKey k = grid.CellKey(cells - 1 - task);
            int weight = options.weights[k.band];
            std::vector<Glyph> glyphs(source_count);
            for (int s = 0; s < source_count; s++)
              glyphs[s] =
                  RenderGlyph(faces.face[s][weight], options.sizes[k.group],
                              characters[k.character], mode);
            for (int s = 0; s < source_count; s++)
              results.At(k.group, k.band, k.character, s) = Measure(
                  glyphs[s], glyphs[options.reference], s == options.reference);
            for (int s = 0; s < source_count; s++)
              Keep(grid.Index({k.group, k.band, k.character, s}), &glyphs[s]);
          },
          [&] {
            if (meanwhile) meanwhile();
            known = MeasureLabelCharacters();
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
    pool->Run(static_cast<size_t>(Bands()) * Groups(), [&](const ThreadFaces&,
                                                           size_t i) {
      int b = static_cast<int>(i) / Groups();
      int g = static_cast<int>(i) % Groups();
      labels[b][g] = GroupLabelWidth(
          results, g, b, options.reference,
          std::max(kMinColumn, boxes[b][g].Width() * zooms[g]), &known);
    });
    layout = ComputeLayout(options.weights, options.sizes, zooms, boxes, labels,
                           Characters(), source_count);
    pass->pages_possible = GlyphPages(options.weights, options.sizes, zooms,
                                      boxes, labels, Characters(), source_count,
                                      &pass->pages, &pass->pages_error);
  }
};

}  // namespace

void RunGlyphPass(const Options& options, const std::vector<std::string>& names,
                  const std::u16string& characters, const RenderingMode& mode,
                  WorkerPool* pool, Timings* timings, GlyphPass* pass,
                  const std::function<void()>& meanwhile) {
  const int sources = static_cast<int>(names.size());
  pass->grid = {static_cast<int>(options.sizes.size()),
                static_cast<int>(options.weights.size()),
                static_cast<int>(characters.size()), sources};
  pass->results.Resize(pass->grid);
  pass->results.names = names;
  pass->kept.resize(pass->grid.Glyphs());
  pass->is_kept.assign(pass->grid.Glyphs(), 0);
  Pass run{options, sources,    timings,       mode,        characters,  pool,
           pass,    pass->grid, pass->results, pass->zooms, pass->layout};
  run.FixCells(meanwhile);
}

}  // namespace sheet
