// Drawing calls of the Win32 subset: FillRect, Rectangle and BitBlt with
// GDI's rules (right and bottom edges excluded, everything clipped to the
// target, whose bounds GetClipBox gives), the text state of a device
// context and DrawTextW, whose layout and glyphs the toolkit driver supplies
// (DrawTextOnSurface, driver.h).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "driver.h"
#include "gdi_objects.h"

namespace glyphmere {
namespace {

constexpr COLORREF kInvalidColor = 0xFFFFFFFF;  // CLR_INVALID

// What a drawing call takes of a device context under the lock, so that it
// can draw after releasing it.
struct Snapshot {
  bool valid = false;
  Target target;
  COLORREF pen_color = 0;
  COLORREF brush_color = 0;
  bool brush_hollow = false;
  TextFont font;
  TextPaint paint;
};

Snapshot SnapshotOf(HDC handle) {
  Snapshot snapshot;
  auto lock = LockHandle(handle);
  DeviceContext* dc = FindAs<DeviceContext>(handle);
  if (dc == nullptr) return snapshot;
  snapshot.valid = true;
  snapshot.target = TargetOf(*dc);
  snapshot.pen_color = dc->pen->color;
  snapshot.brush_color = dc->brush->color;
  snapshot.brush_hollow = dc->brush->hollow;
  snapshot.font.family = dc->font->family;
  snapshot.font.pixel_height = dc->font->pixel_height;
  snapshot.font.weight = dc->font->weight;
  snapshot.paint.color = dc->text_color;
  snapshot.paint.opaque = dc->background_mode == OPAQUE;
  snapshot.paint.background = dc->background_color;
  return snapshot;
}

// Text is drawn straight on a top-down 32-bit target. Any other target
// (bottom-up, indexed) lends a 32-bit copy of the part of the rectangle
// inside it; only the pixels the text changed are written back, so the
// colour indices it did not touch stay as they were.
int DrawTextOnTarget(const Target& target, const WCHAR* text, int length,
                     const RECT& rect, UINT format, const TextFont& font,
                     const TextPaint& paint) {
  if (!target.Empty() && target.bpp == kDepth32 && target.pitch > 0) {
    PixelSurface surface;
    surface.pixels = reinterpret_cast<uint32_t*>(target.top);
    surface.width = target.width;
    surface.height = target.height;
    surface.stride = static_cast<int32_t>(target.pitch / 4);
    return DrawTextOnSurface(surface, text, length, rect, format, font, paint);
  }
  int64_t left = std::max<int64_t>(rect.left, 0);
  int64_t top = std::max<int64_t>(rect.top, 0);
  int64_t right = std::min<int64_t>(rect.right, target.width);
  int64_t bottom = std::min<int64_t>(rect.bottom, target.height);
  if (target.Empty() || left >= right || top >= bottom)
    return DrawTextOnSurface(PixelSurface(), text, length, rect, format, font,
                             paint);

  int32_t w = static_cast<int32_t>(right - left);
  int32_t h = static_cast<int32_t>(bottom - top);
  std::vector<uint32_t> before(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; y++)
    if (!ReadPixels(target, left, top + y, w,
                    before.data() + static_cast<size_t>(y) * w))
      return 0;
  std::vector<uint32_t> after = before;
  PixelSurface surface;
  surface.pixels = after.data();
  surface.width = w;
  surface.height = h;
  surface.stride = w;
  RECT shifted = {static_cast<LONG>(rect.left - left),
                  static_cast<LONG>(rect.top - top),
                  static_cast<LONG>(rect.right - left),
                  static_cast<LONG>(rect.bottom - top)};
  int height =
      DrawTextOnSurface(surface, text, length, shifted, format, font, paint);
  for (int32_t y = 0; y < h; y++) {
    for (int32_t x = 0; x < w; x++) {
      size_t i = static_cast<size_t>(y) * w + x;
      if (after[i] != before[i])
        WritePixels(target, left + x, top + y, 1, &after[i]);
    }
  }
  return height;
}

}  // namespace

bool SystemColor(int index, COLORREF* color) {
  switch (index) {
    case COLOR_BTNFACE:
      *color = RGB(240, 240, 240);
      return true;
    default:
      return false;
  }
}

COLORREF GetSystemColor(int index) {
  COLORREF color = 0;
  return SystemColor(index, &color) ? color : 0;
}

}  // namespace glyphmere

using glyphmere::Brush;
using glyphmere::DeviceContext;
using glyphmere::FindAs;
using glyphmere::LockHandle;
using glyphmere::ObjectLock;
using glyphmere::PixelOf;
using glyphmere::Snapshot;
using glyphmere::StoredValue;
using glyphmere::Target;

extern "C" {

int WINAPI FillRect(HDC handle, const RECT* rect, HBRUSH brush_handle) {
  if (rect == nullptr) return 0;
  Target target;
  COLORREF color = 0;
  {
    ObjectLock first, second;
    glyphmere::LockHandles(handle, brush_handle, &first, &second);
    DeviceContext* dc = FindAs<DeviceContext>(handle);
    if (dc == nullptr) return 0;
    // A brush handle, or a system colour index plus one.
    Brush* brush = FindAs<Brush>(brush_handle);
    if (brush != nullptr) {
      if (brush->hollow) return 1;
      color = brush->color;
    } else {
      uintptr_t value = reinterpret_cast<uintptr_t>(brush_handle);
      if (value == 0 || value > 64 ||
          !glyphmere::SystemColor(static_cast<int>(value) - 1, &color))
        return 0;
    }
    target = glyphmere::TargetOf(*dc);
  }
  // An empty or inverted rectangle fills nothing.
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  if (target.Empty()) return 1;
  glyphmere::FillBlock(target, rect->left, rect->top, rect->right, rect->bottom,
                       StoredValue(target, PixelOf(color)));
  return 1;
}

BOOL WINAPI Rectangle(HDC handle, int left, int top, int right, int bottom) {
  // Only the target and the two colours: the text state, with its font
  // name, is no business of a rectangle's.
  Target target;
  COLORREF pen_color = 0, brush_color = 0;
  bool brush_hollow = false;
  {
    auto lock = LockHandle(handle);
    DeviceContext* dc = FindAs<DeviceContext>(handle);
    if (dc == nullptr) return FALSE;
    target = glyphmere::TargetOf(*dc);
    pen_color = dc->pen->color;
    brush_color = dc->brush->color;
    brush_hollow = dc->brush->hollow;
  }
  // GDI takes the corners in either order; the box drawn covers
  // left..right-1 and top..bottom-1 of the normalised rectangle, so one of
  // width 1 is a vertical line and one of width 0 is nothing.
  int64_t l = std::min(left, right), r = std::max(left, right);
  int64_t t = std::min(top, bottom), b = std::max(top, bottom);
  if (l == r || t == b) return TRUE;
  if (target.Empty()) return TRUE;
  if (!brush_hollow)
    glyphmere::FillBlock(target, l + 1, t + 1, r - 1, b - 1,
                         StoredValue(target, PixelOf(brush_color)));
  // The outline, one pixel wide whatever the pen's width.
  uint32_t pen = StoredValue(target, PixelOf(pen_color));
  glyphmere::FillBlock(target, l, t, r, t + 1, pen);
  glyphmere::FillBlock(target, l, b - 1, r, b, pen);
  if (target.bpp == glyphmere::kDepth32) {
    // Both sides in one walk down the rows: each row of a window's surface
    // is a page of its own or more, and a second walk would look every
    // page up again.
    int64_t first = std::max<int64_t>(t + 1, 0);
    int64_t last = std::min<int64_t>(b - 1, target.height);
    bool left_in = l >= 0 && l < target.width;
    bool right_in = r - 1 >= 0 && r - 1 < target.width;
    for (int64_t y = first; y < last; y++) {
      uint32_t* row = reinterpret_cast<uint32_t*>(target.Row(y));
      if (left_in) row[l] = pen;
      if (right_in) row[r - 1] = pen;
    }
    return TRUE;
  }
  glyphmere::FillBlock(target, l, t, l + 1, b, pen);
  glyphmere::FillBlock(target, r - 1, t, r, b, pen);
  return TRUE;
}

// The subset clips to the target alone (it has no clipping regions), so the
// clip box is the target's bounds: a window's surface or a memory DC's
// bitmap.
int WINAPI GetClipBox(HDC handle, LPRECT rect) {
  if (rect == nullptr) return ERROR;
  Target target;
  {
    auto lock = LockHandle(handle);
    DeviceContext* dc = FindAs<DeviceContext>(handle);
    if (dc == nullptr) return ERROR;
    target = glyphmere::TargetOf(*dc);
  }
  rect->left = rect->top = 0;
  rect->right = target.Empty() ? 0 : target.width;
  rect->bottom = target.Empty() ? 0 : target.height;
  return target.Empty() ? NULLREGION : SIMPLEREGION;
}

BOOL WINAPI BitBlt(HDC destination, int x, int y, int width, int height,
                   HDC source, int source_x, int source_y, DWORD rop) {
  Target to, from;
  {
    ObjectLock first, second;
    glyphmere::LockHandles(destination, source, &first, &second);
    DeviceContext* to_dc = FindAs<DeviceContext>(destination);
    DeviceContext* from_dc = FindAs<DeviceContext>(source);
    // Plain copies only.
    if (to_dc == nullptr || from_dc == nullptr || rop != SRCCOPY) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;
    to = glyphmere::TargetOf(*to_dc);
    from = glyphmere::TargetOf(*from_dc);
  }
  glyphmere::CopyBlock(from, source_x, source_y, to, x, y, width, height);
  return TRUE;
}

int WINAPI SetBkMode(HDC handle, int mode) {
  auto lock = LockHandle(handle);
  DeviceContext* dc = FindAs<DeviceContext>(handle);
  if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = dc->background_mode;
  dc->background_mode = mode;
  return previous;
}

COLORREF WINAPI SetTextColor(HDC handle, COLORREF color) {
  auto lock = LockHandle(handle);
  DeviceContext* dc = FindAs<DeviceContext>(handle);
  if (dc == nullptr) return glyphmere::kInvalidColor;
  COLORREF previous = dc->text_color;
  dc->text_color = color;
  return previous;
}

int WINAPI DrawTextW(HDC handle, LPCWSTR text, int length, LPRECT rect,
                     UINT format) {
  if (text == nullptr || rect == nullptr) return 0;
  Snapshot dc = glyphmere::SnapshotOf(handle);
  if (!dc.valid) return 0;
  if (length < 0) {
    length = 0;
    while (text[length] != 0) length++;
  }
  if ((format & DT_CALCRECT) != 0) {
    // Laid out only: the rectangle becomes the text's own, nothing is drawn.
    RECT extent;
    int height =
        glyphmere::DrawTextOnSurface(glyphmere::PixelSurface(), text, length,
                                     *rect, format, dc.font, dc.paint, &extent);
    *rect = extent;
    return height;
  }
  return glyphmere::DrawTextOnTarget(dc.target, text, length, *rect, format,
                                     dc.font, dc.paint);
}

}  // extern "C"
