// Graphics objects of the Win32 subset: the handle registry, the stock
// objects, device contexts (memory ones and those on window surfaces),
// pens, fonts, selection and deletion with GDI's rules (an object refuses
// deletion while selected), and the live object count and creation fault
// switches of counters.h. Handles are keys into the registry, so a stale or
// foreign handle is refused, never followed.
#include "gdi_objects.h"

#include <atomic>
#include <cstdlib>
#include <unordered_map>
#include <utility>

#include "counters.h"

namespace glyphmere {
namespace {

// The handle rule: every graphics handle, stock ones included, is 4 n + 2
// for a 64-bit counter n that only grows. Window handles (user.cpp) are
// multiples of 4, so the two kinds never meet; no handle is ever given out
// twice, so a deleted handle stays invalid for the life of the process.
// The counter would need 2^62 objects to run out.
static_assert(sizeof(uintptr_t) >= sizeof(uint64_t),
              "graphics handles take a 64-bit counter");
constexpr uint64_t kHandleStep = 4;
constexpr uint64_t kHandleOffset = 2;

// Consecutive handles fall in consecutive shards, so the objects one thread
// makes spread over all of them and two threads meet in one only now and
// then. Each shard has a cache line of its own.
constexpr size_t kShards = 64;

struct alignas(64) Shard {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
};

size_t ShardOf(uintptr_t handle) {
  return static_cast<size_t>(handle / kHandleStep) % kShards;
}

struct Registry {
  Registry();
  Shard shards[kShards];
  // By GetStockObject index (GDI's run from 0 to DC_PEN, 19); set up once,
  // before any other thread can see the registry, and never changed. An
  // array, not a map: the painter asks for its brushes on every glyph.
  static constexpr int kStockIndices = 20;
  std::shared_ptr<Object> stock[kStockIndices];
  std::shared_ptr<Bitmap> default_bitmap;
  std::atomic<uint64_t> created{0};  // handles given out so far
  int stock_count = 0;
  uint8_t default_bits[2] = {0, 0};
  std::atomic<bool> faults[kGdiCreationCalls] = {};
};

Registry& GetRegistry();

// Takes the lock of the new handle's shard.
uintptr_t Enter(Registry* registry, std::shared_ptr<Object> object) {
  uint64_t n = registry->created.fetch_add(1, std::memory_order_relaxed) + 1;
  uintptr_t handle = static_cast<uintptr_t>(n * kHandleStep + kHandleOffset);
  object->handle = handle;
  Shard& shard = registry->shards[ShardOf(handle)];
  std::lock_guard<std::mutex> lock(shard.mutex);
  shard.objects.emplace(handle, std::move(object));
  return handle;
}

template <class T>
std::shared_ptr<T> AddStock(Registry* registry, std::shared_ptr<T> object) {
  object->stock = true;
  Enter(registry, object);
  registry->stock_count++;
  return object;
}

template <class T>
void AddStock(Registry* registry, int index, std::shared_ptr<T> object) {
  registry->stock[index] = AddStock(registry, std::move(object));
}

Registry::Registry() {
  auto white = std::make_shared<Brush>();
  white->color = RGB(255, 255, 255);
  AddStock(this, WHITE_BRUSH, white);
  auto hollow = std::make_shared<Brush>();
  hollow->hollow = true;
  AddStock(this, NULL_BRUSH, hollow);
  AddStock(this, BLACK_PEN, std::make_shared<Pen>());
  // GDI's system font: bold, about 16 pixels, in the default family here.
  auto system = std::make_shared<Font>();
  system->pixel_height = 16;
  system->weight = 700;
  AddStock(this, SYSTEM_FONT, system);
  // The font for labels: normal weight, 12 pixels (the dialog font's 9
  // points at 96 dots an inch), the default family.
  auto gui = std::make_shared<Font>();
  gui->pixel_height = 12;
  gui->weight = 400;
  AddStock(this, DEFAULT_GUI_FONT, gui);
  // Every new memory DC starts with this 1x1 monochrome bitmap, as in GDI;
  // rows of device-dependent bitmaps are padded to 2 bytes.
  auto one = std::make_shared<Bitmap>();
  one->width = 1;
  one->height = 1;
  one->bpp = 1;
  one->stride = 2;
  one->bits = default_bits;
  one->owns_bits = false;
  one->colors = 2;
  one->palette[1] = 0x00FFFFFF;
  default_bitmap = AddStock(this, one);
}

// Never destroyed, so that objects released during exit still find it.
// Made on first use; C++ makes that safe from any thread.
Registry& GetRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

template <class T>
std::shared_ptr<T> Stock(int index) {
  return std::static_pointer_cast<T>(GetRegistry().stock[index]);
}

Shard& ShardOfHandle(const void* handle) {
  return GetRegistry().shards[ShardOf(reinterpret_cast<uintptr_t>(handle))];
}

// Selects `object` into `slot`, keeping the selection counts, and returns
// the previous object's handle. Under the locks of the DC's shard and the
// object's. The previous object's count is lowered without its shard's
// lock: a DeleteObject that reads it a moment early refuses, as it would
// have a moment before.
template <class T>
HGDIOBJ Swap(std::shared_ptr<T>* slot, T* object) {
  std::shared_ptr<T> previous = std::move(*slot);
  previous->selections--;
  object->selections++;
  *slot = std::static_pointer_cast<T>(
      ShardOfHandle(reinterpret_cast<const void*>(object->handle))
          .objects.at(object->handle));
  return reinterpret_cast<HGDIOBJ>(previous->handle);
}

// Removes an object from the registry and hands it over, so that the last
// reference (and the memory it owns) can be dropped after the lock. Under
// the lock of the handle's shard.
std::shared_ptr<Object> TakeObject(uintptr_t handle) {
  auto& objects = ShardOfHandle(reinterpret_cast<const void*>(handle)).objects;
  auto it = objects.find(handle);
  if (it == objects.end()) return nullptr;
  std::shared_ptr<Object> object = std::move(it->second);
  objects.erase(it);
  return object;
}

template <class T>
void Select(std::shared_ptr<T>* slot, std::shared_ptr<T> object) {
  object->selections++;
  *slot = std::move(object);
}

void Deselect(Object* object) {
  if (object != nullptr) object->selections--;
}

// Unselects everything from a DC being deleted and removes it, under the
// lock of the DC's shard. The caller lets go of what is returned after the
// lock: the memory of the DC, and of a bitmap deleted while selected into
// it, is freed outside.
std::shared_ptr<Object> DeleteContext(DeviceContext* dc) {
  Deselect(dc->pen.get());
  Deselect(dc->brush.get());
  Deselect(dc->font.get());
  if (dc->bitmap != nullptr) {
    if (!dc->bitmap->stock) dc->bitmap->selected_into = nullptr;
    Deselect(dc->bitmap.get());
  }
  return TakeObject(dc->handle);
}

// The stock objects are never deleted, so their counts are raised without
// their shards' locks. Takes the lock of the new handle's shard.
HDC NewDC(bool memory, const PixelSurface& surface) {
  auto dc = std::make_shared<DeviceContext>();
  dc->memory = memory;
  dc->surface = surface;
  Select(&dc->pen, Stock<Pen>(BLACK_PEN));
  Select(&dc->brush, Stock<Brush>(WHITE_BRUSH));
  Select(&dc->font, Stock<Font>(SYSTEM_FONT));
  if (memory) Select(&dc->bitmap, GetRegistry().default_bitmap);
  return reinterpret_cast<HDC>(Register(std::move(dc)));
}

}  // namespace

Bitmap::~Bitmap() {
  if (owns_bits) std::free(bits);
}

ObjectLock LockHandle(const void* handle) {
  return ObjectLock(ShardOfHandle(handle).mutex);
}

void LockHandles(const void* a, const void* b, ObjectLock* first,
                 ObjectLock* second) {
  size_t i = ShardOf(reinterpret_cast<uintptr_t>(a));
  size_t j = ShardOf(reinterpret_cast<uintptr_t>(b));
  Shard* shards = GetRegistry().shards;
  if (i == j) {
    *first = ObjectLock(shards[i].mutex);
    return;
  }
  // Lower shard first.
  if (j < i) std::swap(i, j);
  *first = ObjectLock(shards[i].mutex);
  *second = ObjectLock(shards[j].mutex);
}

Object* Find(const void* handle) {
  auto& objects = ShardOfHandle(handle).objects;
  auto it = objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == objects.end() ? nullptr : it->second.get();
}

uintptr_t Register(std::shared_ptr<Object> object) {
  return Enter(&GetRegistry(), std::move(object));
}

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
    target.bpp = kDepth32;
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
  if (bitmap.bpp != kDepth32) {
    target.palette = bitmap.palette;
    target.colors = bitmap.colors;
    target.gray_identity = bitmap.gray_identity;
  }
  target.storage = dc.bitmap;
  return target;
}

// ---------------------------------------------------------------------------
// The layer's own entry points.

HDC CreateSurfaceDC(const PixelSurface& surface) {
  return NewDC(false, surface);
}

void DeleteSurfaceDC(HDC handle) {
  std::shared_ptr<Object> removed;  // released after the lock
  auto lock = LockHandle(handle);
  DeviceContext* dc = FindAs<DeviceContext>(handle);
  if (dc != nullptr && !dc->memory) removed = DeleteContext(dc);
}

HFONT CreateFontObject(const char* family, int pixel_height, int weight) {
  auto font = std::make_shared<Font>();
  font->family = family != nullptr ? family : "";
  font->pixel_height = pixel_height;
  font->weight = weight;
  return reinterpret_cast<HFONT>(Register(std::move(font)));
}

bool GetFontAttributes(HFONT handle, FontAttributes* attributes) {
  auto lock = LockHandle(handle);
  Font* font = FindAs<Font>(handle);
  if (font == nullptr || attributes == nullptr) return false;
  attributes->family = font->family;
  attributes->pixel_height = font->pixel_height;
  attributes->weight = font->weight;
  return true;
}

// ---------------------------------------------------------------------------
// The counters.

// The shards are counted one after another: a count taken while other
// threads create and delete is a moment's, as it would be under one lock.
int LiveGdiObjectCount() {
  Registry& registry = GetRegistry();
  size_t objects = 0;
  for (Shard& shard : registry.shards) {
    std::lock_guard<std::mutex> lock(shard.mutex);
    objects += shard.objects.size();
  }
  return static_cast<int>(objects) - registry.stock_count;
}

// The switches are atomic rather than under a lock: the creation calls read
// theirs before they take one.
void FailCreation(GdiCreation call) {
  GetRegistry().faults[static_cast<int>(call)] = true;
}

void ClearCreationFaults() {
  for (std::atomic<bool>& fault : GetRegistry().faults) fault = false;
}

bool CreationFails(GdiCreation call) {
  return GetRegistry().faults[static_cast<int>(call)].load();
}

}  // namespace glyphmere

// ---------------------------------------------------------------------------
// The Win32 calls.

using glyphmere::Bitmap;
using glyphmere::Brush;
using glyphmere::DeviceContext;
using glyphmere::FindAs;
using glyphmere::Font;
using glyphmere::GdiCreation;
using glyphmere::Kind;
using glyphmere::LockHandle;
using glyphmere::Object;
using glyphmere::ObjectLock;
using glyphmere::Pen;

extern "C" {

HDC WINAPI CreateCompatibleDC(HDC dc) {
  // NULL means "compatible with the screen"; anything else must be a DC.
  if (dc != nullptr) {
    auto lock = LockHandle(dc);
    if (FindAs<DeviceContext>(dc) == nullptr) return nullptr;
  }
  if (glyphmere::CreationFails(GdiCreation::kCreateCompatibleDC))
    return nullptr;
  return glyphmere::NewDC(true, glyphmere::PixelSurface());
}

BOOL WINAPI DeleteDC(HDC handle) {
  std::shared_ptr<Object> removed;  // released after the lock
  auto lock = LockHandle(handle);
  // Window DCs belong to their window (DeleteSurfaceDC); the objects
  // selected into a memory DC survive it, unselected.
  DeviceContext* dc = FindAs<DeviceContext>(handle);
  if (dc == nullptr || !dc->memory) return FALSE;
  removed = glyphmere::DeleteContext(dc);
  return TRUE;
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  if (glyphmere::CreationFails(GdiCreation::kCreatePen)) return nullptr;
  // Only solid pens are drawn by this subset.
  if (style != PS_SOLID) return nullptr;
  auto pen = std::make_shared<Pen>();
  pen->color = color;
  pen->width = width < 1 ? 1 : width;
  return reinterpret_cast<HPEN>(glyphmere::Register(std::move(pen)));
}

HGDIOBJ WINAPI GetStockObject(int index) {
  const glyphmere::Registry& registry = glyphmere::GetRegistry();
  if (index < 0 || index >= glyphmere::Registry::kStockIndices ||
      registry.stock[index] == nullptr)
    return nullptr;
  return reinterpret_cast<HGDIOBJ>(registry.stock[index]->handle);
}

HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ object_handle) {
  ObjectLock first, second;
  glyphmere::LockHandles(handle, object_handle, &first, &second);
  DeviceContext* dc = FindAs<DeviceContext>(handle);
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
      if (bitmap == dc->bitmap.get()) return object_handle;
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
  std::shared_ptr<Object> removed;  // released after the lock
  auto lock = LockHandle(handle);
  Object* object = glyphmere::Find(handle);
  if (object == nullptr || object->kind == Kind::kDC) return FALSE;
  if (object->stock) return TRUE;
  if (object->selections > 0) return FALSE;
  // A drawing call still holding the object's pixels keeps them until it
  // returns; the handle is gone at once.
  removed = glyphmere::TakeObject(object->handle);
  return TRUE;
}

}  // extern "C"
