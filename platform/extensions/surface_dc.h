// The layer's own calls beyond Win32, for its toolkit driver and for the
// programs that draw without a window (the tests, the benchmarks, the
// tools): device contexts that draw on a pixel surface the caller owns, as a
// window's paint does, the dialog font as a GDI object, and the system
// colours the dialog paints with. The application never sees this header:
// the Windows build has no such calls.
#ifndef GLYPHMERE_PLATFORM_EXTENSIONS_SURFACE_DC_H
#define GLYPHMERE_PLATFORM_EXTENSIONS_SURFACE_DC_H

#include <windows.h>

#include <cstdint>
#include <string>

namespace glyphmere {

// A 32-bit pixel surface, rows top-down, each pixel 0x00RRGGBB (the layout
// the toolkit shows as it stands). The surface does not own its pixels.
struct PixelSurface {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // in pixels
};

// A device context drawing on `surface`, as BeginPaint's is on the window.
// Released with DeleteSurfaceDC (DeleteDC refuses it, as it is the window's);
// the surface must outlive it. Drawing is clipped to the surface.
HDC CreateSurfaceDC(const PixelSurface& surface);
void DeleteSurfaceDC(HDC dc);

// A font object for the family and pixel height (the dialog's font); deleted
// with DeleteObject.
HFONT CreateFontObject(const char* family, int pixel_height, int weight);

// What a font object was created with; false for anything but a font.
struct FontAttributes {
  std::string family;
  int pixel_height = 0;
  int weight = 0;
};
bool GetFontAttributes(HFONT font, FontAttributes* attributes);

// The colour of a system colour index; COLOR_BTNFACE is the dialog
// background (240, 240, 240). Unknown indices give 0. FillRect also takes
// a system colour index plus one in place of a brush, as in Win32.
COLORREF GetSystemColor(int index);

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_EXTENSIONS_SURFACE_DC_H
