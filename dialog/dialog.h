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
void DrawGlyph(HDC hdc, HDC memory, HPEN pen, FT_GlyphSlot slot, POINT origin,
               int size);

#endif  // GLYPHMERE_DIALOG_H
