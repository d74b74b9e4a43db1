// Glyph rasterisation: preparing a face for a pixel size and Unicode lookup,
// rendering one character with FreeType, and turning the coverage bitmap into
// the gray glyph image that the painter copies onto the window.
#ifndef GLYPHMERE_ENGINE_RASTER_H
#define GLYPHMERE_ENGINE_RASTER_H

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

// C linkage, as the Win32 calls have: code built with a 2-byte wchar_t (the
// application, where WCHAR is wchar_t) and code built without (the tests,
// where WCHAR is char16_t) call the same symbols. Each call uses only the
// face it is given, so threads with faces of their own may call at once.
#ifdef __cplusplus
extern "C" {
#endif

void SetFaceSize(FT_Face face, int size);
void SelectCharmap(FT_Face face);
// The glyph of a character: its index (retried in the symbol page), then
// loaded and rendered. The steps are also callable one by one, for callers
// that look at a glyph's outline before they render it.
FT_GlyphSlot CreateGlyphSlot(FT_Face face, WCHAR ch);
// One character as the view asks for it: SetFaceSize, SelectCharmap, then
// CreateGlyphSlot (NULL when the glyph cannot be loaded or rendered).
FT_GlyphSlot RenderGlyphAt(FT_Face face, int size, WCHAR ch);
// The same steps up to the glyph's load, for callers that look at a
// glyph's outline before they render it with RenderGlyphSlot, or that load
// and render with other flags than the view's: `index` gets the glyph
// index (also when the load fails). CreateGlyphSlot is GetGlyphIndex,
// LoadGlyphSlot with FT_LOAD_DEFAULT and RenderGlyphSlot with
// FT_RENDER_MODE_NORMAL in turn.
FT_GlyphSlot LoadGlyphAt(FT_Face face, int size, WCHAR ch, FT_Int32 load_flags,
                         FT_UInt* index);
FT_UInt GetGlyphIndex(FT_Face face, WCHAR ch);
FT_GlyphSlot LoadGlyphSlot(FT_Face face, FT_UInt index, FT_Int32 load_flags);
FT_GlyphSlot RenderGlyphSlot(FT_GlyphSlot slot, FT_Render_Mode mode);
// The gray image of a rendered bitmap (ink dark, no ink white), NULL when
// there is nothing to draw or the pixel mode is unknown.
HBITMAP ConvertToGrayscaleBitmap(FT_Bitmap bitmap);
// The same for the pixels of `part` alone (in the bitmap's pixels, right and
// bottom exclusive): the image is the whole one's pixels within the part.
// NULL also for a part that is empty or reaches past the bitmap.
HBITMAP ConvertToGrayscaleBitmapRect(FT_Bitmap bitmap, const RECT* part);

#ifdef __cplusplus
}
#endif

#endif  // GLYPHMERE_ENGINE_RASTER_H
