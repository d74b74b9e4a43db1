// Hebrew as it is read: a line of text shaped with HarfBuzz on a worker's
// own FreeType faces, each glyph rendered by the engine's calls at the
// size, and each character's row (where its glyph's origin is, its
// advance, a mark's offset from its base and where its ink lands).
//
// Positions are kept as HarfBuzz gives them, in 26.6 fixed point (1/64
// pixel), from the left end of the line's baseline, x to the right and y
// downward; a glyph is drawn at its origin rounded to whole pixels
// (RoundPixels).
#ifndef GLYPHMERE_SHEET_TEXT_SHAPE_H
#define GLYPHMERE_SHEET_TEXT_SHAPE_H

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/glyphs/render.h"
#include "sheet/pool.h"
#include "sheet/text/glyph_cache.h"

namespace sheet {

// Rounds a 26.6 position to whole pixels as the glyphs are drawn: to the
// nearest pixel, halves upward.
inline int64_t RoundPixels(int64_t position) { return (position + 32) >> 6; }

// One glyph of a shaped line, in the line's visual order (left to right).
struct ShapedGlyph {
  unsigned glyph = 0;    // the glyph index
  uint32_t cluster = 0;  // the character it is the glyph of (its index)
  int64_t x = 0, y = 0;  // the origin, 26.6, y downward
  int64_t advance = 0;   // 26.6
  // The rendered glyph, as the dialog's view would draw it (Extents'
  // failed and oversized as in the glyph sheet).
  Extents extents;
  // False when the glyph is not drawn in the picture: not rendered, or
  // placed (offset or advance) past the bound of its size, as a damaged
  // font's absurd positions are.
  bool drawn = false;
  // Where it is drawn, in whole pixels from the left end of the baseline:
  // RoundPixels(x), RoundPixels(y), less the advances of the glyphs before
  // it that are past the bound.
  int64_t px = 0, py = 0;
};

// One character's row of the text table.
enum class TextStatus {
  kReference,
  kFailed,
  kMissing,
  kComposed,
  kSame,
  kMoved,    // a mark whose ink lands elsewhere on its letter
  kAdvance,  // a character other than a mark with another advance
};

struct CharacterRow {
  char32_t codepoint = 0;
  bool mark = false;  // general category Mn
  // The glyph (an index into ShapedLine::glyphs) that starts at this
  // character, -1 when it is drawn within an earlier character's glyph
  // (composed); and the glyph that draws it either way (-1 when there is
  // none).
  int own = -1;
  int drawn_by = -1;
  // A mark with a glyph of its own and a base: its origin minus that of the
  // glyph drawing its base (the nearest earlier character that is not a
  // mark), 26.6.
  bool has_offset = false;
  int64_t dx = 0, dy = 0;
  // A mark with an offset whose glyph and base's glyph both put ink on the
  // line: its ink centroid against its base's ink box, in hundredths of a
  // pixel as drawn, x right and y down (InkPlace).
  bool has_ink = false;
  int64_t ink_dx = 0, ink_dy = 0;
  TextStatus status = TextStatus::kMoved;

  bool Composed() const { return own < 0; }
};

struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;
  std::vector<CharacterRow> characters;  // in logical order
  int64_t width = 0;                     // the sum of the advances, 26.6
  int64_t drawn_width = 0;  // in whole pixels, as drawn (ShapedGlyph::px)
  bool Failed(const CharacterRow& row) const {
    return row.own >= 0 && glyphs[row.own].extents.failed;
  }
};

// `line` shaped on the worker's face of `source` and `bold` at `size`:
// the face's size is set, the HarfBuzz font told of it and given the
// rendering's load flags, the direction, script and language guessed from
// the text, each character kept its own cluster; then every glyph is
// rendered (through `cache`) and its row measured, all but the status.
ShapedLine ShapeLine(const ThreadFaces& faces, int source, int bold, int size,
                     const std::u32string& line, const RenderingMode& mode,
                     GlyphCache* cache);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_TEXT_SHAPE_H
