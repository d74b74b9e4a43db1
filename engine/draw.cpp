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
  POINT corner = GetGlyphImageOrigin(origin, glyph->left, glyph->top);
  HGDIOBJ previous =
      glyph->image != NULL ? SelectObject(memory, glyph->image) : NULL;
  // The image covers its rectangle whole (SRCCOPY), so the box is filled
  // only where the image will not be: each pixel is written once. An image
  // that cannot be selected is not copied, and the box is filled whole.
  RECT image = {corner.x, corner.y, corner.x, corner.y};
  if (previous != NULL) {
    image.right += glyph->width;
    image.bottom += glyph->rows;
  }
  RECT parts[4];
  int count = GetBoxOutsideImage(&box, &image, parts);
  for (int i = 0; i < count; i++)
    FillRect(hdc, &parts[i], (HBRUSH)GetStockObject(WHITE_BRUSH));

  if (previous != NULL) {
    BitBlt(hdc, corner.x, corner.y, glyph->width, glyph->rows, memory, 0, 0,
           SRCCOPY);
    SelectObject(memory, previous);
  }

  RECT outline = GetOutlineRect(origin, size, glyph->advance);
  HGDIOBJ previous_pen = SelectObject(hdc, pen);
  Rectangle(hdc, outline.left, outline.top, outline.right, outline.bottom);
  SelectObject(hdc, previous_pen);
}
