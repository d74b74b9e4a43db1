// Text drawing for the graphics subset: DrawTextW's layout and rendering,
// done by the toolkit straight on a 32-bit pixel surface. The toolkit's text
// machinery needs the application object (the dialog manager creates it);
// without one nothing is drawn and the calls report failure.
#ifndef GLYPHMERE_PLATFORM_QT_QT_TEXT_H
#define GLYPHMERE_PLATFORM_QT_QT_TEXT_H

#include <windows.h>

#include <string>

#include "gdi_surface.h"

namespace glyphmere {

// The font a device context draws text with. An empty family means the
// application's default family.
struct TextFont {
  std::string family;
  int pixel_height = 0;
  int weight = 0;  // 100..900 as in GDI; 0 means normal (400)
};

// Colours and background mode of a device context.
struct TextPaint {
  COLORREF color = RGB(0, 0, 0);
  bool opaque = false;  // OPAQUE: fill each line's extent with `background`
  COLORREF background = RGB(255, 255, 255);
};

// Lays out `length` code units of `text` in `rect` as DrawTextW does with
// `format` (DT_LEFT, DT_CENTER, DT_TOP, DT_VCENTER with DT_SINGLELINE,
// DT_SINGLELINE, DT_WORDBREAK, DT_NOPREFIX; other flags are ignored) and
// draws it on `surface`, clipped to `rect` and to the surface. Lines are
// stacked one font height apart, as GDI does without DT_EXTERNALLEADING.
// Returns the height of the text (for DT_VCENTER, the offset from rect.top
// to the bottom of the text), or 0 when there is no application object. An
// empty surface (no pixels) is laid out but not drawn on.
int DrawTextOnSurface(const PixelSurface& surface, const WCHAR* text,
                      int length, const RECT& rect, UINT format,
                      const TextFont& font, const TextPaint& paint);

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_QT_QT_TEXT_H
