// Glyphmere's state and its font set: the globals that WinMain sets up, the
// six files' table, the face of a source and weight, and the rule each face
// is opened by (the file in the folder first, for the two Windows files
// then the fonts folder copy), which WinMain and the comparison sheet share.
#include "fontset.h"

#include "Glyphmere.h"

#include <string.h>

FT_Library freetype;

FT_Face win_face;
FT_Face win_bold_face;
FT_Face ros_face;
FT_Face ros_bold_face;
FT_Face wine_face;
FT_Face wine_bold_face;

WCHAR szText[128];
int cchText;
int ich;

FT_Error LoadFace(FT_Face* face, const char* path) {
  // GetFontPath has no path to give when the fonts folder cannot be named;
  // that attempt fails like a missing file.
  if (path == NULL) return FT_Err_Cannot_Open_Resource;
  // The path is a Windows one. On Linux the link routes FT_New_Face through
  // the layer, which turns its backslashes into slashes first.
  return FT_New_Face(freetype, path, 0, face);
}

// "<folder>\<name>" in `path`, MAX_PATH characters; FALSE when the joined
// path would not fit.
static BOOL JoinPath(char* path, const char* folder, const char* name) {
  size_t cchFolder = strlen(folder);
  size_t cchName = strlen(name);
  if (cchFolder + 1 + cchName + 1 > MAX_PATH) return FALSE;
  memcpy(path, folder, cchFolder);
  path[cchFolder] = '\\';
  memcpy(path + cchFolder + 1, name, cchName + 1);
  return TRUE;
}

// The Windows fonts folder copy of a font: "<Windows directory>\Fonts\<name>"
// in a buffer shared by all calls. Returns NULL when the Windows directory
// cannot be read or the joined path would not fit in MAX_PATH characters.
const char* GetFontPath(const char* name) {
  static char path[MAX_PATH];
  static const char fonts[] = "\\Fonts\\";
  UINT cch = GetWindowsDirectoryA(path, MAX_PATH);
  // A result of MAX_PATH or more is the size the directory would need; the
  // buffer then holds nothing usable.
  if (cch == 0 || cch >= MAX_PATH) return NULL;
  size_t cchName = strlen(name);
  if (cch + (sizeof(fonts) - 1) + cchName + 1 > MAX_PATH) return NULL;
  lstrcatA(path, fonts);
  lstrcatA(path, name);
  return path;
}

// The six files of the font set in the order they are opened: the file
// name, the fonts folder name tried when that file cannot be opened (the two
// Windows files only), the message naming the failed call and the exit code
// of that failure.
// clang-format off
const FontFile font_files[FONT_FILES] = {
    {&win_face,       "win-tahoma.ttf",    "tahoma.ttf",   "FT_New_Face (Win)\n",        2},
    {&win_bold_face,  "win-tahomabd.ttf",  "tahomabd.ttf", "FT_New_Face (Win, Bold)\n",  5},
    {&ros_face,       "ros-tahoma.ttf",    NULL,           "FT_New_Face (ROS)\n",        3},
    {&ros_bold_face,  "ros-tahomabd.ttf",  NULL,           "FT_New_Face (ROS, Bold)\n",  6},
    {&wine_face,      "wine-tahoma.ttf",   NULL,           "FT_New_Face (Wine)\n",       4},
    {&wine_bold_face, "wine-tahomabd.ttf", NULL,           "FT_New_Face (Wine, Bold)\n", 7},
};
// clang-format on

// One face of the font set: the file in the folder first and, for the two
// Windows files, the fonts folder copy when that one cannot be opened.
// Reports the failure on the debugger channel.
static BOOL OpenFontFile(const FontFile* file, const char* folder,
                         char* found) {
  char local[MAX_PATH];
  const char* path = JoinPath(local, folder, file->local) ? local : NULL;
  if (LoadFace(file->face, path) != 0) {
    path = file->fallback != NULL ? GetFontPath(file->fallback) : NULL;
    if (LoadFace(file->face, path) != 0) {
      OutputDebugStringA(file->message);
      return FALSE;
    }
  }
  // Both kinds of path fit in MAX_PATH characters, as built above.
  if (found != NULL) memcpy(found, path, strlen(path) + 1);
  return TRUE;
}

int OpenFontFiles(const char* folder, FontFilePaths* found) {
  for (int i = 0; i < FONT_FILES; i++) {
    const FontFile* file = &font_files[i];
    if (!OpenFontFile(file, folder, found != NULL ? found->path[i] : NULL))
      return file->exit_code;
  }
  return 0;
}

int GetFontFileIndex(int source, BOOL bold) {
  if (source != 1 && source != 2) source = 0;
  return source * 2 + (bold ? 1 : 0);
}

FT_Face GetSourceFace(int source, BOOL bold) {
  return *font_files[GetFontFileIndex(source, bold)].face;
}
