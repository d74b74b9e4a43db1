// The layer's one drawing call beyond Win32 that the engine itself may use:
// a DIB section for a caller that writes every byte of its bits before
// anything reads them. The glyph image is such a section: the conversion
// writes each of its rows whole, padding included, and a cleared one would
// have every byte written twice. The Windows program calls CreateDIBSection
// instead, whose memory the system hands over already cleared.
#ifndef GLYPHMERE_PLATFORM_EXTENSIONS_DIB_SECTION_H
#define GLYPHMERE_PLATFORM_EXTENSIONS_DIB_SECTION_H

#include <windows.h>

namespace glyphmere {

// CreateDIBSection(NULL, info, DIB_RGB_COLORS, bits, NULL, 0) in all but
// one thing: the bits are not cleared, and hold whatever the memory held
// until the caller writes them. The same headers are refused, the same
// fault switch makes it fail, and the bitmap is deleted with DeleteObject.
HBITMAP CreateDIBSectionToFill(const BITMAPINFO* info, void** bits);

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_EXTENSIONS_DIB_SECTION_H
