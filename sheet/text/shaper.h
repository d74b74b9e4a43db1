// A worker's HarfBuzz objects over its own FreeType faces: the fonts that
// shape each source's face at the size set, with the advances and extents
// of the glyphs as FreeType loads them for drawing.
#ifndef GLYPHMERE_SHEET_TEXT_SHAPER_H
#define GLYPHMERE_SHEET_TEXT_SHAPER_H

#include <hb.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <vector>

namespace sheet {

// A worker's shaping objects (ThreadFaces::shapers, sheet/pool.h): one HarfBuzz
// font over each of its faces, made when first used (after the face's size is
// set), and one buffer. Destroyed before the faces. Each hb-ft font is shaped
// through a sub-font of it that gives the glyphs' advances and extents as
// FreeType loads them (sheet/text/shaper.cpp), made again at each size.
struct ThreadShapers {
  explicit ThreadShapers(int sources)
      : font(sources, {nullptr, nullptr}),
        shaping(sources, {nullptr, nullptr}),
        size(sources, {0, 0}) {}
  std::vector<std::array<hb_font_t*, 2>> font;
  std::vector<std::array<hb_font_t*, 2>> shaping;
  // The size each font was last told of.
  std::vector<std::array<int, 2>> size;
  hb_buffer_t* buffer = nullptr;
};

// Destroys what `shapers` holds and the object itself.
void DestroyShapers(ThreadShapers* shapers);

// The worker's HarfBuzz font over `face` of `source` and `bold`, told of
// `size`, the size just set on the face, and shaping with `load_flags`.
hb_font_t* ShaperFor(ThreadShapers* shapers, FT_Face face, int source, int bold,
                     int size, FT_Int32 load_flags);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_TEXT_SHAPER_H
