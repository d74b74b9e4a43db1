// Compiled with -fshort-wchar, like the application; see glyph_call.h.
#include "glyph_call.h"

#include "engine/raster.h"

static_assert(sizeof(wchar_t) == 2, "compile this file with -fshort-wchar");

FT_GlyphSlot CreateGlyphSlotFor(FT_Face face, unsigned code) {
  return CreateGlyphSlot(face, (wchar_t)code);
}
