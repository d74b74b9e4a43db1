// View geometry. All arithmetic is signed 32-bit; divisions truncate toward
// zero, so a client shorter than the control band gives an area whose bottom
// lies above its top and a negative fitted size, which callers pass on.
#include "engine/geometry.h"

RECT GetDrawingArea(const RECT* client) {
  RECT area;
  area.top = client->top + CONTROL_BAND_HEIGHT;
  LONG width = client->right - client->left;
  LONG height = client->bottom - area.top;
  area.left = client->left + width / 5;
  area.bottom = client->bottom - height / 5;
  area.right = client->right;
  return area;
}

int GetFittedSize(const RECT* area) {
  LONG w = area->right - area->left;
  LONG h = area->bottom - area->top;
  return w < h ? w : h;
}

POINT GetPenOrigin(const RECT* area, int size) {
  POINT origin;
  origin.x = area->left;
  origin.y = area->top + size;
  return origin;
}

RECT GetAdvanceBox(POINT origin, int size, int advance) {
  RECT box;
  box.left = origin.x;
  box.top = origin.y - size;
  box.right = origin.x + advance;
  box.bottom = origin.y;
  return box;
}

RECT GetOutlineRect(POINT origin, int size, int advance) {
  RECT outline = GetAdvanceBox(origin, size, advance);
  outline.right += 1;
  return outline;
}

POINT GetGlyphImageOrigin(POINT origin, int bitmap_left, int bitmap_top) {
  POINT corner;
  corner.x = origin.x + bitmap_left;
  corner.y = origin.y - bitmap_top;
  return corner;
}

int GetAdvancePixels(long advance) { return (int)(advance >> 6); }
