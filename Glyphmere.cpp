// Glyphmere's entry point: loads the character list, starts FreeType, opens
// the six faces of the font set, runs the comparison dialog and releases
// everything when it ends. A start-up failure ends the process with an exit
// code of its own (1 to 7) and a one-line message naming the failed call:
// FT_Init_FreeType's on standard output with puts, since nothing else can
// be reported before the library is there, and a face's on the debugger
// channel with OutputDebugStringA, where a GUI program without a console
// reports (standard error on Linux).
#include "Glyphmere.h"

#include <stdio.h>
#include <string.h>

#include "dialog/dialog.h"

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

// The six files of the font set in the order they are opened: the local
// name, the fonts folder name tried when the local file cannot be opened
// (the two Windows files only), the message naming the failed call and the
// exit code of that failure.
// clang-format off
const FontFile font_files[6] = {
    {&win_face,       ".\\win-tahoma.ttf",    "tahoma.ttf",   "FT_New_Face (Win)\n",        2},
    {&win_bold_face,  ".\\win-tahomabd.ttf",  "tahomabd.ttf", "FT_New_Face (Win, Bold)\n",  5},
    {&ros_face,       ".\\ros-tahoma.ttf",    NULL,           "FT_New_Face (ROS)\n",        3},
    {&ros_bold_face,  ".\\ros-tahomabd.ttf",  NULL,           "FT_New_Face (ROS, Bold)\n",  6},
    {&wine_face,      ".\\wine-tahoma.ttf",   NULL,           "FT_New_Face (Wine)\n",       4},
    {&wine_bold_face, ".\\wine-tahomabd.ttf", NULL,           "FT_New_Face (Wine, Bold)\n", 7},
};
// clang-format on

// One face of the font set: the local file first and, for the two Windows
// files, the fonts folder copy when the local one cannot be opened. Reports
// the failure on the debugger channel.
static BOOL OpenFace(FT_Face* face, const char* local, const char* fallback,
                     const char* message) {
  if (LoadFace(face, local) == 0) return TRUE;
  if (fallback != NULL && LoadFace(face, GetFontPath(fallback)) == 0)
    return TRUE;
  OutputDebugStringA(message);
  return FALSE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line,
                   int show) {
  (void)previous;
  (void)command_line;
  (void)show;

  LoadStringW(instance, 1, szText, 128);
  cchText = lstrlenW(szText);

  if (FT_Init_FreeType(&freetype) != 0) {
    puts("FT_Init_FreeType");
    return 1;
  }

  for (int i = 0; i < 6; i++) {
    const FontFile* file = &font_files[i];
    if (!OpenFace(file->face, file->local, file->fallback, file->message))
      return file->exit_code;
  }

  DialogBoxParamW(instance, MAKEINTRESOURCEW(1), NULL, DialogProc, 0);

  FT_Done_Face(win_face);
  FT_Done_Face(win_bold_face);
  FT_Done_Face(ros_face);
  FT_Done_Face(ros_bold_face);
  FT_Done_Face(wine_face);
  FT_Done_Face(wine_bold_face);
  FT_Done_FreeType(freetype);
  return 0;
}
