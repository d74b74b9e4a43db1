// The glyph view: on every paint, the current character of the chosen face
// and size drawn as a white advance box, the gray glyph image at its bitmap
// offsets and the blue outline of the box, in that order. Every object the
// paint creates is released before it returns. DoPaint reads the controls;
// PaintGlyphView paints on any DC, so the benchmark and the fuzz target
// paint exactly what the dialog shows.
#include <windows.h>
// The Windows dlgs.h uses the types of windows.h without including it.
#include <dlgs.h>

#include "Glyphmere.h"
#include "dialog/dialog.h"
#include "engine/draw.h"
#include "engine/geometry.h"
#include "engine/raster.h"

// Shown instead of the glyph when FreeType cannot load or render it at this
// size (a negative size, or one too large for the rasteriser).
static void DrawNotice(HWND hwnd, HDC hdc, const RECT* client,
                       const RECT* area) {
  RECT rect = {area->left, area->top, client->right, client->bottom};
  HGDIOBJ font = (HGDIOBJ)SendMessageW(hwnd, WM_GETFONT, 0, 0);
  HGDIOBJ previous = font != NULL ? SelectObject(hdc, font) : NULL;
  SetBkMode(hdc, TRANSPARENT);
  DrawTextW(hdc, L"The glyph cannot be drawn at this size.", -1, &rect,
            DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  if (previous != NULL) SelectObject(hdc, previous);
}

BOOL PaintGlyphView(HDC hdc, const RECT* client, FT_Face face, int size,
                    WCHAR ch, HWND hwnd) {
  RECT area = GetDrawingArea(client);
  POINT origin = GetPenOrigin(&area, size);

  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  if (pen == NULL) return FALSE;
  // The outline is drawn by Rectangle, which must not fill.
  SelectObject(hdc, GetStockObject(NULL_BRUSH));
  HDC memory = CreateCompatibleDC(hdc);
  if (memory == NULL) {
    DeleteObject(pen);
    return FALSE;
  }

  FT_GlyphSlot slot = RenderGlyphAt(face, size, ch);
  if (slot == NULL) {
    if (hwnd != NULL) DrawNotice(hwnd, hdc, client, &area);
  } else {
    GlyphImage glyph = GetGlyphPlacement(slot);
    // Only the bitmap's pixels that can reach the DC are converted: at large
    // sizes most of a glyph falls below the window.
    RECT clip = *client;
    if (GetClipBox(hdc, &clip) == ERROR) clip = *client;
    POINT corner = GetGlyphImageOrigin(origin, glyph.left, glyph.top);
    RECT part = GetVisibleImageRect(corner, glyph.width, glyph.rows, &clip);
    if (part.right > part.left) {
      glyph.image = ConvertToGrayscaleBitmapRect(slot->bitmap, &part);
      glyph.left += part.left;
      glyph.top -= part.top;
      glyph.width = part.right - part.left;
      glyph.rows = part.bottom - part.top;
    }
    DrawGlyph(hdc, memory, pen, &glyph, origin, size);
    if (glyph.image != NULL) DeleteObject(glyph.image);
  }

  DeleteDC(memory);
  DeleteObject(pen);
  return TRUE;
}

void DoPaint(HWND hwnd, HDC hdc) {
  RECT client;
  GetClientRect(hwnd, &client);
  int size = (int)GetDlgItemInt(hwnd, edt1, NULL, TRUE);
  int source = (int)SendDlgItemMessageW(hwnd, cmb1, CB_GETCURSEL, 0, 0);
  BOOL bold = IsDlgButtonChecked(hwnd, chx1) == BST_CHECKED;
  PaintGlyphView(hdc, &client, GetSourceFace(source, bold), size, szText[ich],
                 hwnd);
}

void OnPaint(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC hdc = BeginPaint(hwnd, &paint);
  if (hdc == NULL) return;
  DoPaint(hwnd, hdc);
  EndPaint(hwnd, &paint);
}
