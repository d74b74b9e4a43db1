// The program's faces and character list set up as WinMain sets them, for
// code that runs the dialog or the painter without starting the program, and
// the font sets they come from: the demo set of scripts/demo-fonts.txt, a
// folder's six files, or one file for all six.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "Glyphmere.h"
#include "support/font_list.h"
#include "support/support.h"

namespace support {

namespace fs = std::filesystem;

namespace {

// The names WinMain opens, from the program's own table.
FontSet ReadLocalNames() {
  FontSet names;
  for (int source = 0; source < 3; source++)
    for (int bold = 0; bold < 2; bold++)
      names.files[source][bold] =
          font_files[GetFontFileIndex(source, bold ? TRUE : FALSE)].local;
  return names;
}

FontSet ReadDemoFonts() {
  FontSet fonts;
  for (const ListedFont& font :
       ReadFontList(GLYPHMERE_SOURCE_DIR "/scripts/demo-fonts.txt"))
    for (int source = 0; source < 3; source++)
      for (int bold = 0; bold < 2; bold++)
        if (LocalNames().files[source][bold] == font.name)
          fonts.files[source][bold] = font.path;
  return fonts;
}

// A new folder holding the six files of `fonts` under their local names, as
// links, so that the faces are opened by the program's own rule; "" when
// it cannot be made.
fs::path LinkFolder(const FontSet& fonts) {
  static std::atomic<int> serial{0};
  std::error_code error;
  fs::path folder = fs::temp_directory_path(error) /
                    ("glyphmere-faces-" + std::to_string(getpid()) + "-" +
                     std::to_string(serial++));
  if (error || !fs::create_directory(folder, error)) return fs::path();
  for (int source = 0; source < 3; source++)
    for (int bold = 0; bold < 2; bold++) {
      const std::string& file = fonts.files[source][bold];
      // An empty path stays missing, as a file that is not there.
      if (file.empty()) continue;
      fs::create_symlink(fs::absolute(file, error),
                         folder / LocalNames().files[source][bold], error);
      if (error) {
        fs::remove_all(folder, error);
        return fs::path();
      }
    }
  return folder;
}

}  // namespace

const FontSet& LocalNames() {
  static const FontSet names = ReadLocalNames();
  return names;
}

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
  fs::path folder = LinkFolder(fonts);
  // The faces keep their files open; the links can go at once.
  int code = folder.empty() ? -1 : OpenFontFiles(folder.c_str(), NULL);
  std::error_code error;
  if (!folder.empty()) fs::remove_all(folder, error);
  if (code != 0) {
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
  for (const FontFile& file : font_files) *file.face = nullptr;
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
