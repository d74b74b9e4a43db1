// Glyph rasterisation: preparing a face for a pixel size and Unicode lookup,
// rendering one character with FreeType, and turning the coverage bitmap into
// the gray glyph image that the painter copies onto the window.
#ifndef GLYPHMERE_ENGINE_RASTER_H
#define GLYPHMERE_ENGINE_RASTER_H

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

void SetFaceSize(FT_Face face, int size);
void SelectCharmap(FT_Face face);
FT_GlyphSlot CreateGlyphSlot(FT_Face face, wchar_t ch);
HBITMAP ConvertToGrayscaleBitmap(FT_Bitmap bitmap);

#endif  // GLYPHMERE_ENGINE_RASTER_H
