// Device contexts, pens, brushes, fonts and bitmaps: the graphics calls of
// the Win32 subset, drawing on 32-bit window surfaces and on DIB sections
// with GDI's rules (right and bottom edges excluded, everything clipped to
// the target, objects refusing deletion while selected). Handles are keys
// into a registry, so a stale or foreign handle is refused, never followed.
// Everything runs on the GUI thread.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gdi_surface.h"
#include "layer_testing.h"
#include "driver.h"

namespace glyphmere {
namespace {

constexpr COLORREF kInvalidColor = 0xFFFFFFFF;  // CLR_INVALID

enum class Kind { kPen, kBrush, kFont, kBitmap, kDC };

struct DeviceContext;

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  uintptr_t handle = 0;
  int selections = 0;  // device contexts this object is selected into
};

struct Pen : Object {
  Pen() : Object(Kind::kPen) {}
  COLORREF color = 0;
  int width = 1;
};

struct Brush : Object {
  Brush() : Object(Kind::kBrush) {}
  bool hollow = false;
  COLORREF color = 0;
};

struct Font : Object {
  Font() : Object(Kind::kFont) {}
  std::string family;
  int pixel_height = 0;
  int weight = 0;
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::kBitmap) {}
  ~Bitmap() override {
    if (owns_bits) std::free(bits);
  }
  int32_t width = 0;
  int32_t height = 0;  // rows, always positive
  int bpp = 0;         // 1, 8 or 32
  bool top_down = true;
  bool is_dib = false;
  int32_t stride = 0;  // bytes per row
  uint8_t* bits = nullptr;
  bool owns_bits = true;
  // The colour table of the indexed formats as 0x00RRGGBB pixels; entries
  // past `colors` are black.
  int colors = 0;
  uint32_t palette[256] = {};
  bool gray_identity = false;  // palette[i] == (i, i, i) for all 256
  DeviceContext* selected_into = nullptr;
};

struct DeviceContext : Object {
  DeviceContext() : Object(Kind::kDC) {}
  bool memory = false;
  PixelSurface surface;  // window DCs only
  Pen* pen = nullptr;
  Brush* brush = nullptr;
  Font* font = nullptr;
  Bitmap* bitmap = nullptr;  // memory DCs only
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF background_color = RGB(255, 255, 255);
  int background_mode = OPAQUE;
};

// Stock objects sit in the registry with handles of their own range; other
// handles come from a counter and are never reused, so a deleted handle
// stays invalid.
constexpr uintptr_t kStockHandleBase = 0x1000;
constexpr uintptr_t kFirstHandle = 0x10000;
constexpr uintptr_t kHandleStep = 0x10;
constexpr uintptr_t kDefaultBitmapHandle = kStockHandleBase - kHandleStep;

struct Registry {
  Registry();
  std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
  std::unordered_map<int, Object*> stock;  // by GetStockObject index
  Bitmap* default_bitmap = nullptr;
  uintptr_t next_handle = kFirstHandle;
  int stock_count = 0;
  uint8_t default_bits[2] = {0, 0};
  bool faults[3] = {false, false, false};
};

template <class T>
T* AddStock(Registry* registry, uintptr_t handle, std::unique_ptr<T> object) {
  T* result = object.get();
  object->stock = true;
  object->handle = handle;
  registry->objects.emplace(handle, std::move(object));
  registry->stock_count++;
  return result;
}

template <class T>
void AddStock(Registry* registry, int index, std::unique_ptr<T> object) {
  registry->stock[index] =
      AddStock(registry, kStockHandleBase + static_cast<uintptr_t>(index) * 4,
               std::move(object));
}

Registry::Registry() {
  auto white = std::make_unique<Brush>();
  white->color = RGB(255, 255, 255);
  AddStock(this, WHITE_BRUSH, std::move(white));
  auto hollow = std::make_unique<Brush>();
  hollow->hollow = true;
  AddStock(this, NULL_BRUSH, std::move(hollow));
  AddStock(this, BLACK_PEN, std::make_unique<Pen>());
  // GDI's system font: bold, about 16 pixels, in the default family here.
  auto system = std::make_unique<Font>();
  system->pixel_height = 16;
  system->weight = 700;
  AddStock(this, SYSTEM_FONT, std::move(system));
  // Every new memory DC starts with this 1x1 monochrome bitmap, as in GDI;
  // rows of device-dependent bitmaps are padded to 2 bytes.
  auto one = std::make_unique<Bitmap>();
  one->width = 1;
  one->height = 1;
  one->bpp = 1;
  one->stride = 2;
  one->bits = default_bits;
  one->owns_bits = false;
  one->colors = 2;
  one->palette[1] = 0x00FFFFFF;
  default_bitmap = AddStock(this, kDefaultBitmapHandle, std::move(one));
}

// Never destroyed, so that objects released during exit still find it.
Registry& GetRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

Object* Find(const void* handle) {
  Registry& registry = GetRegistry();
  auto it = registry.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == registry.objects.end() ? nullptr : it->second.get();
}

template <class T>
T* FindAs(const void* handle, Kind kind) {
  Object* object = Find(handle);
  return object != nullptr && object->kind == kind ? static_cast<T*>(object)
                                                   : nullptr;
}

DeviceContext* FindDC(HDC dc) { return FindAs<DeviceContext>(dc, Kind::kDC); }

template <class T>
T* Register(std::unique_ptr<T> object) {
  Registry& registry = GetRegistry();
  T* result = object.get();
  object->handle = registry.next_handle;
  registry.next_handle += kHandleStep;
  registry.objects.emplace(object->handle, std::move(object));
  return result;
}

void Unregister(Object* object) { GetRegistry().objects.erase(object->handle); }

bool Faulted(testing::GdiFault fault) {
  return GetRegistry().faults[static_cast<int>(fault)];
}

template <class T>
T* Stock(int index) {
  return static_cast<T*>(GetRegistry().stock.at(index));
}

// Selects `object` into `slot`, keeping the selection counts, and returns
// the previous object's handle.
template <class T>
HGDIOBJ Swap(T** slot, T* object) {
  T* previous = *slot;
  previous->selections--;
  object->selections++;
  *slot = object;
  return reinterpret_cast<HGDIOBJ>(previous->handle);
}

void Deselect(Object* object) {
  if (object != nullptr) object->selections--;
}

void ReleaseSelections(DeviceContext* dc) {
  Deselect(dc->pen);
  Deselect(dc->brush);
  Deselect(dc->font);
  if (dc->bitmap != nullptr) {
    if (!dc->bitmap->stock) dc->bitmap->selected_into = nullptr;
    Deselect(dc->bitmap);
  }
}

DeviceContext* NewDC(bool memory) {
  auto dc = std::make_unique<DeviceContext>();
  dc->memory = memory;
  dc->pen = Stock<Pen>(BLACK_PEN);
  dc->brush = Stock<Brush>(WHITE_BRUSH);
  dc->font = Stock<Font>(SYSTEM_FONT);
  dc->pen->selections++;
  dc->brush->selections++;
  dc->font->selections++;
  if (memory) {
    dc->bitmap = GetRegistry().default_bitmap;
    dc->bitmap->selections++;
  }
  return Register(std::move(dc));
}

// COLORREF is 0x00BBGGRR; pixels are 0x00RRGGBB.
uint32_t PixelOf(COLORREF color) {
  return (static_cast<uint32_t>(GetRValue(color)) << 16) |
         (static_cast<uint32_t>(GetGValue(color)) << 8) |
         static_cast<uint32_t>(GetBValue(color));
}

bool SystemColor(int index, COLORREF* color) {
  switch (index) {
    case COLOR_BTNFACE:
      *color = RGB(240, 240, 240);
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Pixel targets: what a device context draws on, seen row by row from the
// top whatever the storage order.

struct Target {
  uint8_t* top = nullptr;  // row 0, the top row; null when nothing to draw on
  ptrdiff_t pitch = 0;     // bytes from a row to the one below it
  int32_t width = 0;
  int32_t height = 0;
  int bpp = 0;
  const Bitmap* bitmap = nullptr;  // colour table of the indexed formats
  bool window = false;             // a window surface: top byte stays 0

  uint8_t* Row(int64_t y) const {
    return top + static_cast<ptrdiff_t>(y) * pitch;
  }
  bool Empty() const { return top == nullptr; }
};

Target TargetOf(const DeviceContext& dc) {
  Target target;
  if (!dc.memory) {
    const PixelSurface& surface = dc.surface;
    if (surface.pixels == nullptr || surface.width <= 0 ||
        surface.height <= 0 || surface.stride < surface.width)
      return target;
    target.top = reinterpret_cast<uint8_t*>(surface.pixels);
    target.pitch = static_cast<ptrdiff_t>(surface.stride) * 4;
    target.width = surface.width;
    target.height = surface.height;
    target.bpp = 32;
    target.window = true;
    return target;
  }
  const Bitmap& bitmap = *dc.bitmap;
  if (bitmap.bits == nullptr) return target;
  if (bitmap.top_down) {
    target.top = bitmap.bits;
    target.pitch = bitmap.stride;
  } else {
    target.top =
        bitmap.bits + static_cast<ptrdiff_t>(bitmap.height - 1) * bitmap.stride;
    target.pitch = -static_cast<ptrdiff_t>(bitmap.stride);
  }
  target.width = bitmap.width;
  target.height = bitmap.height;
  target.bpp = bitmap.bpp;
  target.bitmap = &bitmap;
  return target;
}

// The colour table entry nearest to `pixel` (squared distance in RGB, the
// lowest index on a tie), as GDI picks colours for an indexed bitmap.
int NearestIndex(const Bitmap& bitmap, uint32_t pixel) {
  int best = 0;
  int64_t best_distance = INT64_MAX;
  for (int i = 0; i < bitmap.colors; i++) {
    uint32_t entry = bitmap.palette[i];
    int64_t dr = static_cast<int>((entry >> 16) & 0xFF) -
                 static_cast<int>((pixel >> 16) & 0xFF);
    int64_t dg = static_cast<int>((entry >> 8) & 0xFF) -
                 static_cast<int>((pixel >> 8) & 0xFF);
    int64_t db =
        static_cast<int>(entry & 0xFF) - static_cast<int>(pixel & 0xFF);
    int64_t distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

// A colour as stored in a target: a pixel, or a colour table index.
uint32_t StoredValue(const Target& target, uint32_t pixel) {
  return target.bpp == 32
             ? pixel
             : static_cast<uint32_t>(NearestIndex(*target.bitmap, pixel));
}

void SetBit(uint8_t* row, int64_t x, uint32_t value) {
  uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
  if (value != 0)
    row[x >> 3] |= mask;
  else
    row[x >> 3] &= static_cast<uint8_t>(~mask);
}

// Fills [left, right) x [top, bottom) with a stored value, clipped to the
// target.
void FillBlock(const Target& target, int64_t left, int64_t top, int64_t right,
               int64_t bottom, uint32_t value) {
  if (target.Empty()) return;
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, target.width);
  bottom = std::min<int64_t>(bottom, target.height);
  if (left >= right || top >= bottom) return;
  for (int64_t y = top; y < bottom; y++) {
    uint8_t* row = target.Row(y);
    switch (target.bpp) {
      case 32: {
        uint32_t* pixels = reinterpret_cast<uint32_t*>(row);
        std::fill(pixels + left, pixels + right, value);
        break;
      }
      case 8:
        std::memset(row + left, static_cast<int>(value),
                    static_cast<size_t>(right - left));
        break;
      case 1:
        for (int64_t x = left; x < right; x++) SetBit(row, x, value);
        break;
    }
  }
}

// Reads `count` pixels of row y from x on as 0x00RRGGBB.
void ReadPixels(const Target& source, int64_t x, int64_t y, int64_t count,
                uint32_t* out) {
  const uint8_t* row = source.Row(y);
  switch (source.bpp) {
    case 32: {
      const uint32_t* pixels = reinterpret_cast<const uint32_t*>(row) + x;
      for (int64_t i = 0; i < count; i++) out[i] = pixels[i] & 0x00FFFFFFu;
      break;
    }
    case 8:
      for (int64_t i = 0; i < count; i++)
        out[i] = source.bitmap->palette[row[x + i]];
      break;
    case 1:
      for (int64_t i = 0; i < count; i++) {
        int64_t bit = x + i;
        out[i] = source.bitmap->palette[(row[bit >> 3] >> (7 - (bit & 7))) & 1];
      }
      break;
  }
}

// Writes `count` 0x00RRGGBB pixels to row y from x on, mapping them to the
// colour table of an indexed target.
void WritePixels(const Target& target, int64_t x, int64_t y, int64_t count,
                 const uint32_t* in) {
  uint8_t* row = target.Row(y);
  if (target.bpp == 32) {
    std::memcpy(reinterpret_cast<uint32_t*>(row) + x, in,
                static_cast<size_t>(count) * 4);
    return;
  }
  uint32_t last_pixel = 0;
  uint32_t last_index = StoredValue(target, 0);
  for (int64_t i = 0; i < count; i++) {
    if (in[i] != last_pixel) {
      last_pixel = in[i];
      last_index = StoredValue(target, last_pixel);
    }
    if (target.bpp == 8)
      row[x + i] = static_cast<uint8_t>(last_index);
    else
      SetBit(row, x + i, last_index);
  }
}

bool SamePalette(const Bitmap& a, const Bitmap& b) {
  return a.colors == b.colors &&
         std::memcmp(a.palette, b.palette, sizeof(a.palette)) == 0;
}

// Copies one row of `count` pixels, converting between formats. The row is
// the hot loop of every paint (a glyph image up to 2000 pixels square), so
// the common conversions have loops of their own.
void CopyRow(const Target& source, int64_t sx, int64_t sy, const Target& target,
             int64_t tx, int64_t ty, int64_t count,
             std::vector<uint32_t>* scratch) {
  const uint8_t* from = source.Row(sy);
  uint8_t* to = target.Row(ty);
  if (target.bpp == 32 && source.bpp == 8) {
    const uint8_t* s = from + sx;
    uint32_t* d = reinterpret_cast<uint32_t*>(to) + tx;
    if (source.bitmap->gray_identity) {
      for (int64_t i = 0; i < count; i++) d[i] = s[i] * 0x010101u;
    } else {
      const uint32_t* lookup = source.bitmap->palette;
      for (int64_t i = 0; i < count; i++) d[i] = lookup[s[i]];
    }
    return;
  }
  if (target.bpp == 32 && source.bpp == 32) {
    const uint32_t* s = reinterpret_cast<const uint32_t*>(from) + sx;
    uint32_t* d = reinterpret_cast<uint32_t*>(to) + tx;
    std::memmove(d, s, static_cast<size_t>(count) * 4);
    // A 32-bit bitmap may carry anything in its top byte; a window surface
    // keeps it zero.
    if (target.window && !source.window)
      for (int64_t i = 0; i < count; i++) d[i] &= 0x00FFFFFFu;
    return;
  }
  if (target.bpp == 8 && source.bpp == 8 &&
      SamePalette(*source.bitmap, *target.bitmap)) {
    std::memmove(to + tx, from + sx, static_cast<size_t>(count));
    return;
  }
  scratch->resize(static_cast<size_t>(count));
  ReadPixels(source, sx, sy, count, scratch->data());
  WritePixels(target, tx, ty, count, scratch->data());
}

bool SameStorage(const Target& a, const Target& b) {
  return a.top == b.top && a.pitch == b.pitch;
}

// Copies the w x h block at (sx, sy) of `source` to (tx, ty) of `target`,
// keeping only the part inside both; source and target may be the same.
void CopyBlock(const Target& source, int64_t sx, int64_t sy,
               const Target& target, int64_t tx, int64_t ty, int64_t w,
               int64_t h) {
  if (source.Empty() || target.Empty()) return;
  // Clip to the source, moving the target position along.
  if (sx < 0) {
    tx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    ty -= sy;
    h += sy;
    sy = 0;
  }
  w = std::min<int64_t>(w, source.width - sx);
  h = std::min<int64_t>(h, source.height - sy);
  // Then to the target.
  if (tx < 0) {
    sx -= tx;
    w += tx;
    tx = 0;
  }
  if (ty < 0) {
    sy -= ty;
    h += ty;
    ty = 0;
  }
  w = std::min<int64_t>(w, target.width - tx);
  h = std::min<int64_t>(h, target.height - ty);
  if (w <= 0 || h <= 0) return;

  std::vector<uint32_t> scratch;
  // Within one storage, copy the rows in the order that reads each source
  // row before it is overwritten (rows themselves are moved with memmove).
  if (SameStorage(source, target) && ty > sy) {
    for (int64_t i = h - 1; i >= 0; i--)
      CopyRow(source, sx, sy + i, target, tx, ty + i, w, &scratch);
  } else {
    for (int64_t i = 0; i < h; i++)
      CopyRow(source, sx, sy + i, target, tx, ty + i, w, &scratch);
  }
}

// Text is drawn straight on a top-down 32-bit target. Any other target
// (bottom-up, indexed) lends a 32-bit copy of the part of the rectangle
// inside it; only the pixels the text changed are written back, so the
// colour indices it did not touch stay as they were.
int DrawTextOnTarget(const Target& target, const WCHAR* text, int length,
                     const RECT& rect, UINT format, const TextFont& font,
                     const TextPaint& paint) {
  if (!target.Empty() && target.bpp == 32 && target.pitch > 0) {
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
    ReadPixels(target, left, top + y, w,
               before.data() + static_cast<size_t>(y) * w);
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

// ---------------------------------------------------------------------------
// The layer's own entry points.

HDC CreateSurfaceDC(const PixelSurface& surface) {
  DeviceContext* dc = NewDC(false);
  dc->surface = surface;
  return reinterpret_cast<HDC>(dc->handle);
}

void DeleteSurfaceDC(HDC handle) {
  DeviceContext* dc = FindDC(handle);
  if (dc == nullptr || dc->memory) return;
  ReleaseSelections(dc);
  Unregister(dc);
}

HFONT CreateFontObject(const char* family, int pixel_height, int weight) {
  auto font = std::make_unique<Font>();
  font->family = family != nullptr ? family : "";
  font->pixel_height = pixel_height;
  font->weight = weight;
  return reinterpret_cast<HFONT>(Register(std::move(font))->handle);
}

bool GetFontAttributes(HFONT handle, FontAttributes* attributes) {
  Font* font = FindAs<Font>(handle, Kind::kFont);
  if (font == nullptr || attributes == nullptr) return false;
  attributes->family = font->family;
  attributes->pixel_height = font->pixel_height;
  attributes->weight = font->weight;
  return true;
}

COLORREF GetSystemColor(int index) {
  COLORREF color = 0;
  return SystemColor(index, &color) ? color : 0;
}

namespace testing {

int LiveGdiObjects() {
  Registry& registry = GetRegistry();
  return static_cast<int>(registry.objects.size()) - registry.stock_count;
}

void FailGdiCreation(GdiFault fault) {
  GetRegistry().faults[static_cast<int>(fault)] = true;
}

void ClearGdiFaults() {
  for (bool& fault : GetRegistry().faults) fault = false;
}

}  // namespace testing
}  // namespace glyphmere

// ---------------------------------------------------------------------------
// The Win32 calls.

using glyphmere::Bitmap;
using glyphmere::Brush;
using glyphmere::DeviceContext;
using glyphmere::Font;
using glyphmere::Kind;
using glyphmere::Object;
using glyphmere::Pen;
using glyphmere::Target;
using glyphmere::testing::GdiFault;

extern "C" {

HDC WINAPI CreateCompatibleDC(HDC dc) {
  // NULL means "compatible with the screen"; anything else must be a DC.
  if (dc != nullptr && glyphmere::FindDC(dc) == nullptr) return nullptr;
  if (glyphmere::Faulted(GdiFault::kCreateCompatibleDC)) return nullptr;
  return reinterpret_cast<HDC>(glyphmere::NewDC(true)->handle);
}

BOOL WINAPI DeleteDC(HDC handle) {
  // Window DCs belong to their window (DeleteSurfaceDC); the objects
  // selected into a memory DC survive it, unselected.
  DeviceContext* dc = glyphmere::FindDC(handle);
  if (dc == nullptr || !dc->memory) return FALSE;
  glyphmere::ReleaseSelections(dc);
  glyphmere::Unregister(dc);
  return TRUE;
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  if (glyphmere::Faulted(GdiFault::kCreatePen)) return nullptr;
  // Only solid pens are drawn by this subset.
  if (style != PS_SOLID) return nullptr;
  auto pen = std::make_unique<Pen>();
  pen->color = color;
  pen->width = width < 1 ? 1 : width;
  return reinterpret_cast<HPEN>(glyphmere::Register(std::move(pen))->handle);
}

HGDIOBJ WINAPI GetStockObject(int index) {
  auto& stock = glyphmere::GetRegistry().stock;
  auto it = stock.find(index);
  return it == stock.end() ? nullptr
                           : reinterpret_cast<HGDIOBJ>(it->second->handle);
}

HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ object_handle) {
  DeviceContext* dc = glyphmere::FindDC(handle);
  Object* object = glyphmere::Find(object_handle);
  if (dc == nullptr || object == nullptr) return nullptr;
  switch (object->kind) {
    case Kind::kPen:
      return glyphmere::Swap(&dc->pen, static_cast<Pen*>(object));
    case Kind::kBrush:
      return glyphmere::Swap(&dc->brush, static_cast<Brush*>(object));
    case Kind::kFont:
      return glyphmere::Swap(&dc->font, static_cast<Font*>(object));
    case Kind::kBitmap: {
      // Bitmaps go into memory DCs only, and into one at a time.
      Bitmap* bitmap = static_cast<Bitmap*>(object);
      if (!dc->memory) return nullptr;
      if (bitmap == dc->bitmap) return object_handle;
      if (!bitmap->stock && bitmap->selected_into != nullptr) return nullptr;
      if (!dc->bitmap->stock) dc->bitmap->selected_into = nullptr;
      if (!bitmap->stock) bitmap->selected_into = dc;
      return glyphmere::Swap(&dc->bitmap, bitmap);
    }
    case Kind::kDC:
      break;
  }
  return nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ handle) {
  Object* object = glyphmere::Find(handle);
  if (object == nullptr || object->kind == Kind::kDC) return FALSE;
  if (object->stock) return TRUE;
  if (object->selections > 0) return FALSE;
  glyphmere::Unregister(object);
  return TRUE;
}

int WINAPI GetObjectW(HANDLE handle, int size, LPVOID buffer) {
  // Only bitmaps describe themselves in this subset.
  Bitmap* bitmap = glyphmere::FindAs<Bitmap>(handle, Kind::kBitmap);
  if (bitmap == nullptr) return 0;
  if (buffer == nullptr) return static_cast<int>(sizeof(BITMAP));
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP info = {};
  info.bmType = 0;
  info.bmWidth = bitmap->width;
  // GDI reports the row count of a DIB section as a positive height, top-down
  // or not.
  info.bmHeight = bitmap->height;
  info.bmWidthBytes = bitmap->stride;
  info.bmPlanes = 1;
  info.bmBitsPixel = static_cast<WORD>(bitmap->bpp);
  info.bmBits = bitmap->is_dib ? bitmap->bits : nullptr;
  std::memcpy(buffer, &info, sizeof(info));
  return static_cast<int>(sizeof(BITMAP));
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage,
                                void** bits, HANDLE section, DWORD) {
  if (bits != nullptr) *bits = nullptr;
  if (glyphmere::Faulted(GdiFault::kCreateDIBSection)) return nullptr;
  // Uncompressed 1-, 8- and 32-bit DIBs with an RGB colour table, in memory
  // of their own.
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr)
    return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  // The colour table follows the header, so its size must be one of the
  // header forms (plain, V4, V5): any other value would send the table read
  // outside the caller's memory.
  if ((header.biSize != 40 && header.biSize != 108 && header.biSize != 124) ||
      header.biWidth <= 0 || header.biHeight == 0 ||
      header.biHeight == INT32_MIN || header.biPlanes != 1 ||
      header.biCompression != BI_RGB)
    return nullptr;
  int bpp = header.biBitCount;
  if (bpp != 1 && bpp != 8 && bpp != 32) return nullptr;

  int64_t width = header.biWidth;
  int64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight)
                                       : header.biHeight;
  // Rows are padded to whole 32-bit words.
  int64_t stride = (width * bpp + 31) / 32 * 4;
  if (stride * height > INT32_MAX) return nullptr;
  uint8_t* memory = static_cast<uint8_t*>(
      std::calloc(static_cast<size_t>(stride * height), 1));
  if (memory == nullptr) return nullptr;

  auto bitmap = std::make_unique<Bitmap>();
  bitmap->width = static_cast<int32_t>(width);
  bitmap->height = static_cast<int32_t>(height);
  bitmap->bpp = bpp;
  bitmap->top_down = header.biHeight < 0;
  bitmap->is_dib = true;
  bitmap->stride = static_cast<int32_t>(stride);
  bitmap->bits = memory;
  if (bpp <= 8) {
    // biClrUsed 0 means a full table; the table follows the header, which
    // may be longer than BITMAPINFOHEADER.
    uint32_t full = 1u << bpp;
    uint32_t count =
        header.biClrUsed == 0 ? full : std::min(header.biClrUsed, full);
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(
        reinterpret_cast<const uint8_t*>(info) + header.biSize);
    for (uint32_t i = 0; i < count; i++)
      bitmap->palette[i] = (static_cast<uint32_t>(table[i].rgbRed) << 16) |
                           (static_cast<uint32_t>(table[i].rgbGreen) << 8) |
                           table[i].rgbBlue;
    bitmap->colors = static_cast<int>(count);
    bool gray = count == 256;
    for (uint32_t i = 0; gray && i < 256; i++)
      gray = bitmap->palette[i] == i * 0x010101u;
    bitmap->gray_identity = gray;
  }
  if (bits != nullptr) *bits = memory;
  return reinterpret_cast<HBITMAP>(
      glyphmere::Register(std::move(bitmap))->handle);
}

int WINAPI FillRect(HDC handle, const RECT* rect, HBRUSH brush_handle) {
  DeviceContext* dc = glyphmere::FindDC(handle);
  if (dc == nullptr || rect == nullptr) return 0;
  // A brush handle, or a system colour index plus one.
  COLORREF color = 0;
  Brush* brush = glyphmere::FindAs<Brush>(brush_handle, Kind::kBrush);
  if (brush != nullptr) {
    if (brush->hollow) return 1;
    color = brush->color;
  } else {
    uintptr_t value = reinterpret_cast<uintptr_t>(brush_handle);
    if (value == 0 || value > 64 ||
        !glyphmere::SystemColor(static_cast<int>(value) - 1, &color))
      return 0;
  }
  // An empty or inverted rectangle fills nothing.
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  Target target = glyphmere::TargetOf(*dc);
  if (target.Empty()) return 1;
  glyphmere::FillBlock(
      target, rect->left, rect->top, rect->right, rect->bottom,
      glyphmere::StoredValue(target, glyphmere::PixelOf(color)));
  return 1;
}

BOOL WINAPI Rectangle(HDC handle, int left, int top, int right, int bottom) {
  DeviceContext* dc = glyphmere::FindDC(handle);
  if (dc == nullptr) return FALSE;
  // GDI takes the corners in either order; the box drawn covers
  // left..right-1 and top..bottom-1 of the normalised rectangle, so one of
  // width 1 is a vertical line and one of width 0 is nothing.
  int64_t l = std::min(left, right), r = std::max(left, right);
  int64_t t = std::min(top, bottom), b = std::max(top, bottom);
  if (l == r || t == b) return TRUE;
  Target target = glyphmere::TargetOf(*dc);
  if (target.Empty()) return TRUE;
  if (!dc->brush->hollow)
    glyphmere::FillBlock(
        target, l + 1, t + 1, r - 1, b - 1,
        glyphmere::StoredValue(target, glyphmere::PixelOf(dc->brush->color)));
  // The outline, one pixel wide whatever the pen's width.
  uint32_t pen =
      glyphmere::StoredValue(target, glyphmere::PixelOf(dc->pen->color));
  glyphmere::FillBlock(target, l, t, r, t + 1, pen);
  glyphmere::FillBlock(target, l, b - 1, r, b, pen);
  glyphmere::FillBlock(target, l, t, l + 1, b, pen);
  glyphmere::FillBlock(target, r - 1, t, r, b, pen);
  return TRUE;
}

BOOL WINAPI BitBlt(HDC destination, int x, int y, int width, int height,
                   HDC source, int source_x, int source_y, DWORD rop) {
  DeviceContext* to = glyphmere::FindDC(destination);
  DeviceContext* from = glyphmere::FindDC(source);
  // Plain copies only.
  if (to == nullptr || from == nullptr || rop != SRCCOPY) return FALSE;
  if (width <= 0 || height <= 0) return TRUE;
  glyphmere::CopyBlock(glyphmere::TargetOf(*from), source_x, source_y,
                       glyphmere::TargetOf(*to), x, y, width, height);
  return TRUE;
}

int WINAPI SetBkMode(HDC handle, int mode) {
  DeviceContext* dc = glyphmere::FindDC(handle);
  if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = dc->background_mode;
  dc->background_mode = mode;
  return previous;
}

COLORREF WINAPI SetTextColor(HDC handle, COLORREF color) {
  DeviceContext* dc = glyphmere::FindDC(handle);
  if (dc == nullptr) return glyphmere::kInvalidColor;
  COLORREF previous = dc->text_color;
  dc->text_color = color;
  return previous;
}

int WINAPI DrawTextW(HDC handle, LPCWSTR text, int length, LPRECT rect,
                     UINT format) {
  DeviceContext* dc = glyphmere::FindDC(handle);
  if (dc == nullptr || text == nullptr || rect == nullptr) return 0;
  if (length < 0) {
    length = 0;
    while (text[length] != 0) length++;
  }
  glyphmere::TextFont font;
  font.family = dc->font->family;
  font.pixel_height = dc->font->pixel_height;
  font.weight = dc->font->weight;
  glyphmere::TextPaint paint;
  paint.color = dc->text_color;
  paint.opaque = dc->background_mode == OPAQUE;
  paint.background = dc->background_color;
  return glyphmere::DrawTextOnTarget(glyphmere::TargetOf(*dc), text, length,
                                     *rect, format, font, paint);
}

}  // extern "C"
