// The application state of Glyphmere: the FreeType library, the six faces of
// the font set and the character list with the current index. All of it is
// global, set up by WinMain and read by the dialog; the glyph engine takes
// only the face it is given. The font set's table, its lookup and its
// opening rule are in fontset.h, which WinMain and the comparison sheet
// share.
#ifndef GLYPHMERE_H
#define GLYPHMERE_H

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

extern FT_Library freetype;

extern FT_Face win_face;
extern FT_Face win_bold_face;
extern FT_Face ros_face;
extern FT_Face ros_bold_face;
extern FT_Face wine_face;
extern FT_Face wine_bold_face;

extern WCHAR szText[128];
extern int cchText;
extern int ich;

#include "fontset.h"

#endif  // GLYPHMERE_H
