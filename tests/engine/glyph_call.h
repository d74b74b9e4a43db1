// The glyph engine's character argument is a UTF-16 code unit in a 2-byte
// wchar_t, which only the application sources are compiled with. The tests
// keep the compiler's own wchar_t and hand characters over as plain numbers
// through this one call, compiled like the application.
#ifndef GLYPHMERE_TESTS_ENGINE_GLYPH_CALL_H
#define GLYPHMERE_TESTS_ENGINE_GLYPH_CALL_H

#include <ft2build.h>
#include FT_FREETYPE_H

// CreateGlyphSlot(face, code) with `code` as the UTF-16 code unit.
FT_GlyphSlot CreateGlyphSlotFor(FT_Face face, unsigned code);

#endif  // GLYPHMERE_TESTS_ENGINE_GLYPH_CALL_H
