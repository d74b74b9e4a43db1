/*
 * Fills the program's own globals, FreeType before the faces that need it, then the character
 * text, its length and index.
 */
#include "faces.h"

#include "Glyphmere.h"

namespace test_faces {

// Only its address matters, as a non-null instance handle.
static int module;

bool OpenFaces(const char* const files[3][2]) {
  if (FT_Init_FreeType(&freetype) != 0) return false;
  // Same [source][bold] order as `files`, so indices pair up.
  FT_Face* faces[3][2] = {{&win_face, &win_bold_face},
                          {&ros_face, &ros_bold_face},
                          {&wine_face, &wine_bold_face}};
  for (int source = 0; source < 3; source++)
    for (int bold = 0; bold < 2; bold++)
      if (LoadFace(faces[source][bold], files[source][bold]) != 0) return false;
  LoadStringW(reinterpret_cast<HINSTANCE>(&module), 1, szText, 128);
  cchText = lstrlenW(szText);
  ich = 0;
  return true;
}

void CloseFaces() {
  FT_Done_FreeType(freetype);
  freetype = nullptr;
}

}  // namespace test_faces
