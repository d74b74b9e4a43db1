// One glyph drawn on a device context as the view draws it: the white
// advance box, the gray glyph image at its bitmap offsets and the blue
// outline of the box. The dialog's painter and the comparison sheet's cells
// both draw through DrawGlyph, from a slot just rendered or from a glyph
// kept for later.
#ifndef GLYPHMERE_ENGINE_DRAW_H
#define GLYPHMERE_ENGINE_DRAW_H

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

// C linkage, as the engine's other calls (engine/raster.h).
#ifdef __cplusplus
extern "C" {
#endif

// What DrawGlyph draws of one glyph: its advance in whole pixels, the
// bitmap's offsets from the pen origin (top counted upward from the
// baseline), and the gray image (NULL for none) with its size.
typedef struct GlyphImage {
  int advance;
  int left;
  int top;
  int width;
  int rows;
  HBITMAP image;
} GlyphImage;

// The placement of a rendered slot, the image left out (NULL): the caller
// converts the bitmap when it draws it.
GlyphImage GetGlyphPlacement(FT_GlyphSlot slot);

// The advance box filled white, the glyph image copied over it through
// `memory` (a memory DC), and the outline of the box drawn in `pen` over
// both; `hdc` needs a hollow brush selected, as Rectangle must not fill.
// The image's width and rows must be the image's own: the box is left
// unfilled under them.
void DrawGlyph(HDC hdc, HDC memory, HPEN pen, const GlyphImage* glyph,
               POINT origin, int size);

#ifdef __cplusplus
}
#endif

#endif  // GLYPHMERE_ENGINE_DRAW_H
