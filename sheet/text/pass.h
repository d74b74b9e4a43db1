// The text's pass: each line shaped in every source at every size and
// weight on the workers, its glyphs rendered through the run's cache and
// its characters measured against the reference's.
#ifndef GLYPHMERE_SHEET_TEXT_PASS_H
#define GLYPHMERE_SHEET_TEXT_PASS_H

#include <cstddef>
#include <string>
#include <vector>

#include "sheet/cli/options.h"
#include "sheet/glyphs/render.h"
#include "sheet/io/timing.h"
#include "sheet/pool.h"
#include "sheet/text/glyph_cache.h"
#include "sheet/text/measure.h"

namespace sheet {

struct TextPass {
  // The cache keeps up to `cache_bytes` of the glyphs the lines use.
  explicit TextPass(size_t cache_bytes = GlyphCache::kKeptBytes)
      : cache(cache_bytes) {}

  // The lines as read (sheet/text/lines.h), each shaped in every source at
  // every size and weight, and the glyphs they use.
  std::vector<std::u32string> lines;
  TextResults results;
  GlyphCache cache;
};

// Shapes the pass's lines in the sources (named `names`) on `pool`'s
// workers, its time added to `timings`.
void RunTextPass(const Options& options, const std::vector<std::string>& names,
                 const RenderingMode& mode, WorkerPool* pool, Timings* timings,
                 TextPass* pass);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_TEXT_PASS_H
