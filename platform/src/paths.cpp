// Where our Windows paths reach the file system. The program names its fonts
// as Windows paths (".\\win-tahoma.ttf", "<dir>\\Fonts\\tahoma.ttf"); the
// link wraps FreeType's FT_New_Face with this one, which hands FreeType the
// same path with '/' for every '\\'.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "paths.h"

std::string glyphmere::NativePath(const char* path) {
  std::string native(path);
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

extern "C" FT_Error __real_FT_New_Face(FT_Library library, const char* path,
                                       FT_Long index, FT_Face* face);

extern "C" FT_Error __wrap_FT_New_Face(FT_Library library, const char* path,
                                       FT_Long index, FT_Face* face) {
  if (path == nullptr) return __real_FT_New_Face(library, path, index, face);
  return __real_FT_New_Face(library, glyphmere::NativePath(path).c_str(), index,
                            face);
}
