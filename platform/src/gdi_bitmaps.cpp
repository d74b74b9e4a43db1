// Bitmaps of the Win32 subset: DIB sections (uncompressed 1-, 8- and 32-bit
// DIBs with an RGB colour table, top-down or bottom-up, in memory of their
// own, cleared as Win32 clears it or, for a caller that fills it whole, not
// cleared) and GetObjectW, through which a bitmap describes itself.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "counters.h"
#include "dib_section.h"
#include "gdi_objects.h"

using glyphmere::Bitmap;
using glyphmere::GdiCreation;

namespace glyphmere {
namespace {

// Both kinds of DIB section: `clear` says whether its bits start at zero.
HBITMAP CreateSection(const BITMAPINFO* info, UINT usage, void** bits,
                      HANDLE section, bool clear) {
  if (bits != nullptr) *bits = nullptr;
  if (CreationFails(GdiCreation::kCreateDIBSection)) return nullptr;
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr)
    return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  // The colour table follows the header, so its size must be the plain
  // header's, the one form our code makes: any other value would send the
  // table read outside the caller's memory.
  if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 ||
      header.biHeight == 0 || header.biHeight == INT32_MIN ||
      header.biPlanes != 1 || header.biCompression != BI_RGB)
    return nullptr;
  int bpp = header.biBitCount;
  if (bpp != kDepth1 && bpp != kDepth8 && bpp != kDepth32) return nullptr;

  int64_t width = header.biWidth;
  int64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight)
                                       : header.biHeight;
  // Rows are padded to whole 32-bit words.
  int64_t stride = (width * bpp + 31) / 32 * 4;
  if (stride * height > INT32_MAX) return nullptr;
  size_t bytes = static_cast<size_t>(stride * height);
  uint8_t* memory =
      static_cast<uint8_t*>(clear ? std::calloc(bytes, 1) : std::malloc(bytes));
  if (memory == nullptr) return nullptr;

  auto bitmap = std::make_shared<Bitmap>();
  bitmap->width = static_cast<int32_t>(width);
  bitmap->height = static_cast<int32_t>(height);
  bitmap->bpp = bpp;
  bitmap->top_down = header.biHeight < 0;
  bitmap->is_dib = true;
  bitmap->stride = static_cast<int32_t>(stride);
  bitmap->bits = memory;
  if (bpp <= kDepth8) {
    // biClrUsed 0 means a full table; the table follows the header.
    uint32_t full = 1u << bpp;
    uint32_t count =
        header.biClrUsed == 0 ? full : std::min(header.biClrUsed, full);
    // An RGBQUAD is blue, green, red and a reserved byte: as a
    // little-endian word, the 0x00RRGGBB pixel in its low three bytes. Read
    // a word an entry, so that the loop runs several entries at a time.
    static_assert(sizeof(RGBQUAD) == 4, "an RGBQUAD is one 32-bit word");
    const uint8_t* table =
        reinterpret_cast<const uint8_t*>(info) + header.biSize;
    for (uint32_t i = 0; i < count; i++) {
      uint32_t quad;
      std::memcpy(&quad, table + 4 * i, 4);
      bitmap->palette[i] = quad & 0x00FFFFFFu;
    }
    bitmap->colors = static_cast<int>(count);
    // Every entry compared, without stopping at the first that differs: a
    // loop the compiler runs several entries at a time, on every glyph image.
    uint32_t differ = count == 256 ? 0 : 1;
    for (uint32_t i = 0; i < 256; i++)
      differ |= bitmap->palette[i] ^ (i * 0x010101u);
    bitmap->gray_identity = differ == 0;
  }
  HBITMAP handle = reinterpret_cast<HBITMAP>(Register(bitmap));
  if (bits != nullptr) *bits = memory;
  return handle;
}

}  // namespace

HBITMAP CreateDIBSectionToFill(const BITMAPINFO* info, void** bits) {
  return CreateSection(info, DIB_RGB_COLORS, bits, nullptr, false);
}

}  // namespace glyphmere

extern "C" {

int WINAPI GetObjectW(HANDLE handle, int size, LPVOID buffer) {
  auto lock = glyphmere::LockHandle(handle);
  // Only bitmaps describe themselves in this subset.
  Bitmap* bitmap = glyphmere::FindAs<Bitmap>(handle);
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

// The bits start at zero, as Win32's do: a caller may read them (or blit
// from them) before it writes them.
HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage,
                                void** bits, HANDLE section, DWORD) {
  return glyphmere::CreateSection(info, usage, bits, section, true);
}

}  // extern "C"
