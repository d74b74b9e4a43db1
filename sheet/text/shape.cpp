// The lines, their shaping and their table. A line is shaped once per
// source, weight and size on a worker: HarfBuzz through hb-ft on the
// worker's own face, with the rendering's load flags so that the advances
// are those of the glyphs drawn; every glyph is then rendered by index
// through the engine's calls (kept in the cache), and each character's row
// found from the clusters.
#include "sheet/text/shape.h"

#include <hb.h>
#include <unicode/uchar.h>

#include <memory>

#include "engine/raster.h"
#include "sheet/text/ink.h"
#include "sheet/text/shaper.h"

namespace sheet {

ShapedLine ShapeLine(const ThreadFaces& faces, int source, int bold, int size,
                     const std::u32string& line, const RenderingMode& mode,
                     GlyphCache* cache) {
  ShapedLine shaped;
  FT_Face face = faces.face[source][bold];
  ThreadShapers* shapers = faces.shapers;
  SetFaceSize(face, size);
  SelectCharmap(face);
  hb_font_t* font =
      ShaperFor(shapers, face, source, bold, size, mode.load_flags);
  if (shapers->buffer == nullptr) shapers->buffer = hb_buffer_create();
  hb_buffer_t* buffer = shapers->buffer;
  hb_buffer_reset(buffer);
  hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
  hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(line.data()),
                      static_cast<int>(line.size()), 0,
                      static_cast<int>(line.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* position =
      hb_buffer_get_glyph_positions(buffer, &count);
  shaped.glyphs.resize(count);
  int64_t pen_x = 0, pen_y = 0;
  for (unsigned i = 0; i < count; i++) {
    ShapedGlyph& g = shaped.glyphs[i];
    g.glyph = info[i].codepoint;
    g.cluster = info[i].cluster;
    g.x = pen_x + position[i].x_offset;
    g.y = -(pen_y + position[i].y_offset);
    g.advance = position[i].x_advance;
    pen_x += position[i].x_advance;
    pen_y += position[i].y_advance;
  }
  shaped.width = pen_x;

  // Each glyph rendered, and placed as drawn: at its origin rounded to
  // whole pixels. A glyph placed past the bound of its size (its box moved
  // by its offset from the pen, or its advance) is not drawn, and the pen
  // does not move by its advance, so that a damaged font's absurd positions
  // do not make the picture absurd.
  // The rendered glyphs are held until the marks' ink is measured.
  std::vector<std::shared_ptr<const Glyph>> rendered(count);
  int64_t exact_pen = 0, drawn_pen = 0;
  for (unsigned i = 0; i < count; i++) {
    ShapedGlyph& g = shaped.glyphs[i];
    std::shared_ptr<const Glyph> kept =
        cache != nullptr ? cache->Get(source, bold, size, g.glyph, face, mode)
                         : nullptr;
    if (kept == nullptr)
      kept = std::make_shared<const Glyph>(
          RenderGlyphIndex(face, size, g.glyph, mode));
    g.extents = kept->extents;
    rendered[i] = std::move(kept);
    int64_t offset_x = RoundPixels(g.x) - RoundPixels(exact_pen);
    int64_t offset_y = RoundPixels(g.y);
    int64_t advance =
        RoundPixels(exact_pen + g.advance) - RoundPixels(exact_pen);
    exact_pen += g.advance;
    const Extents& e = g.extents;
    bool bounded = WithinBound(size, static_cast<long>(e.left + offset_x),
                               static_cast<long>(e.top - offset_y), e.width,
                               e.rows, static_cast<long>(advance));
    g.drawn = e.Drawn() && bounded;
    g.px = drawn_pen + offset_x;
    g.py = offset_y;
    if (bounded) drawn_pen += advance;
  }
  shaped.drawn_width = drawn_pen;

  // The characters: each one's own glyph (the first of its cluster in
  // logical order), or the glyph of the earlier character it is drawn in.
  shaped.characters.resize(line.size());
  bool backward = HB_DIRECTION_IS_BACKWARD(hb_buffer_get_direction(buffer));
  for (unsigned k = 0; k < count; k++) {
    unsigned i = backward ? count - 1 - k : k;
    uint32_t cluster = shaped.glyphs[i].cluster;
    if (cluster < line.size() && shaped.characters[cluster].own < 0)
      shaped.characters[cluster].own = static_cast<int>(i);
  }
  LineInks inks(shaped, rendered);
  int drawing = -1;
  int base = -1;  // the glyph drawing the last character that is not a mark
  for (size_t c = 0; c < line.size(); c++) {
    CharacterRow& row = shaped.characters[c];
    row.codepoint = line[c];
    row.mark = u_charType(static_cast<UChar32>(line[c])) == U_NON_SPACING_MARK;
    if (row.own >= 0) drawing = row.own;
    // A character with no glyph of its own is drawn within an earlier
    // one's: a mark (a dagesh composed with its letter) within its base's,
    // whatever marks came between; any other within the glyph before it.
    row.drawn_by = row.own >= 0 || !row.mark ? drawing : base;
    if (row.mark && row.own >= 0 && base >= 0) {
      row.has_offset = true;
      row.dx = shaped.glyphs[row.own].x - shaped.glyphs[base].x;
      row.dy = shaped.glyphs[row.own].y - shaped.glyphs[base].y;
      const Ink& mark = inks.Of(row.own);
      const Ink& letter = inks.Of(base);
      if (mark.weight > 0 && letter.weight > 0) {
        row.has_ink = true;
        InkPlace(mark.cx, mark.cy, letter.box, &row.ink_dx, &row.ink_dy);
      }
    }
    if (!row.mark) base = row.drawn_by;
  }
  return shaped;
}

}  // namespace sheet
