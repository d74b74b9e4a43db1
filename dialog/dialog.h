// The comparison dialog: its procedure, which WinMain hands to
// DialogBoxParamW, and the handlers of its messages, one for each message
// and button, with the painter that WM_PAINT reaches.
#ifndef GLYPHMERE_DIALOG_H
#define GLYPHMERE_DIALOG_H

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam,
                            LPARAM lParam);

BOOL OnInitDialog(HWND hwnd, HWND focus, LPARAM param);
void OnSize(HWND hwnd, UINT state, int cx, int cy);
void OnCommand(HWND hwnd, int id, HWND control, UINT code);
void OnPsh1(HWND hwnd);
void OnPsh2(HWND hwnd);
void OnPaint(HWND hwnd);
void DoPaint(HWND hwnd, HDC hdc);

// C linkage, as the engine's calls: the tests and the benchmark, built with
// the compiler's own wchar_t, call it with a WCHAR of char16_t.
#ifdef __cplusplus
extern "C" {
#endif

// The glyph view of a face, size and character on any DC whose client area
// is `client`: the glyph at the pen origin, or the notice when FreeType
// cannot load or render it. The notice is drawn in the font of `hwnd`, the
// window whose view this is; without a window (NULL) there is nobody to
// tell, and the notice is left out. FALSE when the pen or the memory DC
// cannot be made (nothing is drawn then); every object made is released.
BOOL PaintGlyphView(HDC hdc, const RECT* client, FT_Face face, int size,
                    WCHAR ch, HWND hwnd);

#ifdef __cplusplus
}
#endif

#endif  // GLYPHMERE_DIALOG_H
