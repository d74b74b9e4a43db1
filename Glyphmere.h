// The application state of Glyphmere: the FreeType library, the six faces of
// the font set and the character list with the current index. All of it is
// global, set up by WinMain and read by the dialog; the glyph engine takes
// only the face it is given.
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

// One file of the font set: where its face goes, the local name, the fonts
// folder name of the fallback (NULL for none), the message of its failure
// and the exit code.
typedef struct FontFile {
  FT_Face* face;
  const char* local;
  const char* fallback;
  const char* message;
  int exit_code;
} FontFile;

extern const FontFile font_files[6];

FT_Error LoadFace(FT_Face* face, const char* path);
const char* GetFontPath(const char* name);

#endif  // GLYPHMERE_H
