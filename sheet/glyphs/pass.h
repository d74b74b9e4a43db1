// The glyphs' pass (pass 1): every glyph rendered and measured against the
// reference's on the workers, its row of the table kept, and from the rows
// each size group's cell and columns fixed; the glyphs themselves kept for
// the pictures while memory allows.
#ifndef GLYPHMERE_SHEET_GLYPH_PASS_H
#define GLYPHMERE_SHEET_GLYPH_PASS_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sheet/cli/options.h"
#include "sheet/fonts/sources.h"
#include "sheet/glyphs/layout.h"
#include "sheet/glyphs/measure.h"
#include "sheet/glyphs/render.h"
#include "sheet/io/timing.h"
#include "sheet/pool.h"

namespace sheet {

struct GlyphPass {
  GlyphGrid grid;
  Results results;
  std::vector<int> zooms;  // per size group
  SheetLayout layout;
  // The pages the glyph picture is drawn in (the layout itself when it
  // fits in one), or why it cannot be (sheet/draw/pages.h).
  std::vector<SheetLayout> pages;
  bool pages_possible = false;
  std::string pages_error;
  // Glyphs of pass 1 kept for pass 2 while they fit in kKeptBytes, in the
  // grid's order; the rest are rendered again. A glyph's load can cost far
  // more than its pixels (a damaged font's bytecode running to FreeType's
  // limit on every size request), so each is rendered once where memory
  // allows.
  static constexpr size_t kKeptBytes = 64u << 20;
  std::vector<Glyph> kept;
  std::vector<uint8_t> is_kept;
  std::atomic<size_t> kept_bytes{0};

  void Keep(size_t index, Glyph* glyph);
};

// Runs the pass over `characters` in the sources (named `names`) on
// `pool`'s workers, its time added to `timings`.
// `meanwhile` runs on this thread while the workers render the glyphs.
void RunGlyphPass(const Options& options, const std::vector<std::string>& names,
                  const std::u16string& characters, const RenderingMode& mode,
                  WorkerPool* pool, Timings* timings, GlyphPass* pass,
                  const std::function<void()>& meanwhile = {});

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_GLYPH_PASS_H
