// The glyph's box, image and outline, placed by engine/geometry: the only
// code that draws a glyph, whether the dialog paints it or the sheet draws
// a cell.
#include "engine/draw.h"

#include "engine/geometry.h"

GlyphImage GetGlyphPlacement(FT_GlyphSlot slot) {
  GlyphImage glyph;
  glyph.advance = GetAdvancePixels(slot->advance.x);
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = (int)slot->bitmap.width;
  glyph.rows = (int)slot->bitmap.rows;
  glyph.image = NULL;
  return glyph;
}

void DrawGlyph(HDC hdc, HDC memory, HPEN pen, const GlyphImage* glyph,
               POINT origin, int size) {
  RECT box = GetAdvanceBox(origin, size, glyph->advance);
  FillRect(hdc, &box, (HBRUSH)GetStockObject(WHITE_BRUSH));

  if (glyph->image != NULL) {
    POINT corner = GetGlyphImageOrigin(origin, glyph->left, glyph->top);
    HGDIOBJ previous = SelectObject(memory, glyph->image);
    BitBlt(hdc, corner.x, corner.y, glyph->width, glyph->rows, memory, 0, 0,
           SRCCOPY);
    SelectObject(memory, previous);
  }

  RECT outline = GetOutlineRect(origin, size, glyph->advance);
  HGDIOBJ previous_pen = SelectObject(hdc, pen);
  Rectangle(hdc, outline.left, outline.top, outline.right, outline.bottom);
  SelectObject(hdc, previous_pen);
}
