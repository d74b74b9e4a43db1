// The graphics subset's objects: pens, brushes, fonts, bitmaps and device
// contexts, the registry that turns handles into them and the stock objects.
// Other gdi_*.cpp files reach objects only through what is declared here
// (the creation fault switches are in counters.h).
#ifndef GLYPHMERE_PLATFORM_GDI_OBJECTS_H
#define GLYPHMERE_PLATFORM_GDI_OBJECTS_H

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "gdi_pixels.h"
#include "surface_dc.h"

namespace glyphmere {

enum class Kind { kPen, kBrush, kFont, kBitmap, kDC };

struct DeviceContext;

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  const Kind kind;
  bool stock = false;
  uintptr_t handle = 0;
  // Device contexts this object is selected into. Raised only under the
  // lock of the object's own shard, so that DeleteObject, under the same
  // lock, never removes an object being selected; lowered from any shard.
  std::atomic<int> selections{0};
};

struct Pen : Object {
  static constexpr Kind kKind = Kind::kPen;
  Pen() : Object(kKind) {}
  COLORREF color = 0;
  int width = 1;
};

struct Brush : Object {
  static constexpr Kind kKind = Kind::kBrush;
  Brush() : Object(kKind) {}
  bool hollow = false;
  COLORREF color = 0;
};

struct Font : Object {
  static constexpr Kind kKind = Kind::kFont;
  Font() : Object(kKind) {}
  std::string family;
  int pixel_height = 0;
  int weight = 0;
};

struct Bitmap : Object {
  static constexpr Kind kKind = Kind::kBitmap;
  Bitmap() : Object(kKind) {}
  ~Bitmap() override;
  int32_t width = 0;
  int32_t height = 0;  // rows, always positive
  int bpp = 0;         // 1, 8 or 32
  bool top_down = true;
  bool is_dib = false;
  int32_t stride = 0;  // bytes per row
  uint8_t* bits = nullptr;
  bool owns_bits = true;  // released with free() when the bitmap goes
  // The colour table of the indexed formats as 0x00RRGGBB pixels; entries
  // past `colors` are black.
  int colors = 0;
  uint32_t palette[256] = {};
  bool gray_identity = false;  // palette[i] == (i, i, i) for all 256
  // The memory DC this bitmap is selected into. Set under the lock of the
  // bitmap's shard; cleared under the lock of that DC's.
  std::atomic<DeviceContext*> selected_into{nullptr};
};

struct DeviceContext : Object {
  static constexpr Kind kKind = Kind::kDC;
  DeviceContext() : Object(kKind) {}
  bool memory = false;
  PixelSurface surface;  // window DCs only
  // What is selected; never null. A selected object cannot be deleted, and
  // the DC shares ownership so that a drawing call can hold on to it.
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::shared_ptr<Bitmap> bitmap;  // memory DCs only
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF background_color = RGB(255, 255, 255);
  int background_mode = OPAQUE;
};

// The registry is split into shards by handle, each with its own lock, so
// that threads working on objects of their own (a worker's memory DCs and
// DIB sections) seldom wait for one another. An object's handle, and the
// state of a device context (what is selected, its colours), are reached
// under the lock of that handle's shard; the immutable parts of a pen,
// brush, font or bitmap may be read by whoever holds a reference to it.
// GDI objects may be created, selected, used and deleted from any thread.
// A drawing call takes what it needs under the lock (a Target that keeps
// the pixels alive, the colours) and draws after releasing it.
using ObjectLock = std::unique_lock<std::mutex>;

// The lock of the shard that `handle` belongs to (any value will do: one
// that is not a handle of ours still maps to a shard).
ObjectLock LockHandle(const void* handle);

// The locks of the shards of two handles, taken in one order so that two
// threads never wait for each other; `second` stays empty when both handles
// fall in one shard.
void LockHandles(const void* a, const void* b, ObjectLock* first,
                 ObjectLock* second);

// The object of a handle, or null for a handle that is not (or no longer)
// one of ours, or is one of another kind. Under the lock of its shard.
Object* Find(const void* handle);
template <class T>
T* FindAs(const void* handle) {
  Object* object = Find(handle);
  return object != nullptr && object->kind == T::kKind ? static_cast<T*>(object)
                                                       : nullptr;
}

// Gives `object` a new handle and enters it; returns the handle. Takes the
// lock of the new handle's shard itself: call it without that lock.
uintptr_t Register(std::shared_ptr<Object> object);

// What a device context draws on. Under the lock of the DC's shard.
Target TargetOf(const DeviceContext& dc);

// The colour of a system colour index; false for one this subset does not
// know.
bool SystemColor(int index, COLORREF* color);

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_GDI_OBJECTS_H
