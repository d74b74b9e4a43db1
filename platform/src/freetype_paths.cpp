// Where the program's Windows paths reach the file system. The program
// names its fonts as Windows paths (".\\win-tahoma.ttf",
// "<dir>\\Fonts\\tahoma.ttf") and hands them to FreeType, which opens the
// file itself. The link wraps FT_New_Face with the one here (-Wl,--wrap, see
// platform/CMakeLists.txt), which gives FreeType the same path with '/' for
// every '\\'.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace {

std::string NativePath(const char* path) {
  std::string native(path);
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

}  // namespace

extern "C" FT_Error __real_FT_New_Face(FT_Library library, const char* path,
                                       FT_Long index, FT_Face* face);

extern "C" FT_Error __wrap_FT_New_Face(FT_Library library, const char* path,
                                       FT_Long index, FT_Face* face) {
  if (path == nullptr) return __real_FT_New_Face(library, path, index, face);
  return __real_FT_New_Face(library, NativePath(path).c_str(), index, face);
}
