// The program's faces and character list set up as WinMain sets them, for
// code that runs the dialog or the painter without starting the program, and
// the font sets they come from: the demo set of scripts/demo-fonts.txt, a
// folder's six files, or one file for all six.
#include <fstream>
#include <sstream>

#include "Glyphmere.h"
#include "support/support.h"

namespace support {

const FontSet& LocalNames() {
  // The names WinMain opens from its current directory.
  static const FontSet names = {{{"win-tahoma.ttf", "win-tahomabd.ttf"},
                                 {"ros-tahoma.ttf", "ros-tahomabd.ttf"},
                                 {"wine-tahoma.ttf", "wine-tahomabd.ttf"}}};
  return names;
}

namespace {

// Lines of "local-name font-file package"; '#' starts a comment line.
FontSet ReadDemoFonts() {
  FontSet fonts;
  std::ifstream file(GLYPHMERE_SOURCE_DIR "/scripts/demo-fonts.txt");
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string name, path;
    if (!(fields >> name >> path) || name[0] == '#') continue;
    for (int source = 0; source < 3; source++)
      for (int bold = 0; bold < 2; bold++)
        if (LocalNames().files[source][bold] == name)
          fonts.files[source][bold] = path;
  }
  return fonts;
}

}  // namespace

const FontSet& DemoFonts() {
  static const FontSet fonts = ReadDemoFonts();
  return fonts;
}

FontSet FontsIn(const std::string& folder) {
  FontSet fonts;
  for (int source = 0; source < 3; source++)
    for (int bold = 0; bold < 2; bold++)
      fonts.files[source][bold] =
          folder + "/" + LocalNames().files[source][bold];
  return fonts;
}

FontSet OneFont(const std::string& file) {
  return FontSet{{{file, file}, {file, file}, {file, file}}};
}

bool OpenFaces(const FontSet& fonts) {
  if (FT_Init_FreeType(&freetype) != 0) return false;
  FT_Face* faces[3][2] = {{&win_face, &win_bold_face},
                          {&ros_face, &ros_bold_face},
                          {&wine_face, &wine_bold_face}};
  for (int source = 0; source < 3; source++)
    for (int bold = 0; bold < 2; bold++)
      if (LoadFace(faces[source][bold], fonts.files[source][bold].c_str()) !=
          0) {
        CloseFaces();
        return false;
      }
  LoadStringW(Instance(), 1, szText, 128);
  cchText = lstrlenW(szText);
  ich = 0;
  return true;
}

void CloseFaces() {
  FT_Done_FreeType(freetype);
  freetype = nullptr;
  for (FT_Face* face : {&win_face, &win_bold_face, &ros_face, &ros_bold_face,
                        &wine_face, &wine_bold_face})
    *face = nullptr;
}

int CharacterIndex(WCHAR ch) {
  for (int i = 0; i < cchText; i++)
    if (szText[i] == ch) return i;
  return -1;
}

bool FreeTypeGlyph(FT_Face face, int size, WCHAR ch) {
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
  for (int i = 0; i < face->num_charmaps; i++) {
    FT_Encoding encoding = face->charmaps[i]->encoding;
    if (encoding == FT_ENCODING_UNICODE || encoding == FT_ENCODING_MS_SYMBOL) {
      FT_Set_Charmap(face, face->charmaps[i]);
      break;
    }
  }
  FT_ULong code = static_cast<FT_ULong>(ch);
  FT_UInt index = FT_Get_Char_Index(face, code);
  // Symbol fonts keep their characters at 0xF000 up.
  if (index == 0) index = FT_Get_Char_Index(face, code + 0xF000);
  return FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0 &&
         FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

}  // namespace support
