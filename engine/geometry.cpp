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

static long long Clamp(long long v, long long low, long long high) {
  return v < low ? low : v > high ? high : v;
}

RECT GetVisibleImageRect(POINT corner, int width, int rows, const RECT* clip) {
  RECT part = {0, 0, 0, 0};
  if (width <= 0 || rows <= 0) return part;
  // In the image's pixels, as 64-bit values: a corner far off the surface
  // and a clip box near the limits of a LONG must not wrap.
  long long left = Clamp((long long)clip->left - corner.x, 0, width);
  long long right = Clamp((long long)clip->right - corner.x, 0, width);
  long long top = Clamp((long long)clip->top - corner.y, 0, rows);
  long long bottom = Clamp((long long)clip->bottom - corner.y, 0, rows);
  if (left >= right || top >= bottom) return part;
  part.left = (LONG)left;
  part.top = (LONG)top;
  part.right = (LONG)right;
  part.bottom = (LONG)bottom;
  return part;
}

int GetBoxOutsideImage(const RECT* box, const RECT* image, RECT parts[4]) {
  if (box->right <= box->left || box->bottom <= box->top) return 0;
  // The image's rectangle within the box; none of it there leaves the box.
  LONG left = image->left > box->left ? image->left : box->left;
  LONG right = image->right < box->right ? image->right : box->right;
  LONG top = image->top > box->top ? image->top : box->top;
  LONG bottom = image->bottom < box->bottom ? image->bottom : box->bottom;
  if (left >= right || top >= bottom) {
    parts[0] = *box;
    return 1;
  }
  int count = 0;
  RECT above = {box->left, box->top, box->right, top};
  RECT below = {box->left, bottom, box->right, box->bottom};
  RECT before = {box->left, top, left, bottom};
  RECT after = {right, top, box->right, bottom};
  const RECT candidates[4] = {above, below, before, after};
  for (int i = 0; i < 4; i++)
    if (candidates[i].left < candidates[i].right &&
        candidates[i].top < candidates[i].bottom)
      parts[count++] = candidates[i];
  return count;
}
