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

#include "dialog/dialog.h"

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

  // The fonts are the current directory's.
  int code = OpenFontFiles(".", NULL);
  if (code != 0) return code;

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
