// The glyph view: on every paint, the current character of the chosen face
// and size drawn as a white advance box, the gray glyph image at its bitmap
// offsets and the blue outline of the box, in that order. Every object the
// paint creates is released before it returns.
#include <windows.h>
// The Windows dlgs.h uses the types of windows.h without including it.
#include <dlgs.h>

#include "Glyphmere.h"
#include "dialog/dialog.h"
#include "engine/geometry.h"
#include "engine/raster.h"

// The face for a source list entry (0 Win, 1 Ros, 2 Wine) and weight.
static FT_Face GetFace(int source, BOOL bold) {
  switch (source) {
    case 1:
      return bold ? ros_bold_face : ros_face;
    case 2:
      return bold ? wine_bold_face : wine_face;
    default:
      return bold ? win_bold_face : win_face;
  }
}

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

// The glyph of a rendered slot: the white advance box, the glyph image at
// its bitmap offsets from the pen origin, copied through `memory`, and the
// outline of the box in `pen` over both.
void DrawGlyph(HDC hdc, HDC memory, HPEN pen, FT_GlyphSlot slot, POINT origin,
               int size) {
  int advance = GetAdvancePixels(slot->advance.x);
  RECT box = GetAdvanceBox(origin, size, advance);
  FillRect(hdc, &box, (HBRUSH)GetStockObject(WHITE_BRUSH));

  HBITMAP image = ConvertToGrayscaleBitmap(slot->bitmap);
  if (image != NULL) {
    POINT corner =
        GetGlyphImageOrigin(origin, slot->bitmap_left, slot->bitmap_top);
    HGDIOBJ previous = SelectObject(memory, image);
    BitBlt(hdc, corner.x, corner.y, (int)slot->bitmap.width,
           (int)slot->bitmap.rows, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteObject(image);
  }

  RECT outline = GetOutlineRect(origin, size, advance);
  HGDIOBJ previous_pen = SelectObject(hdc, pen);
  Rectangle(hdc, outline.left, outline.top, outline.right, outline.bottom);
  SelectObject(hdc, previous_pen);
}

void DoPaint(HWND hwnd, HDC hdc) {
  RECT client;
  GetClientRect(hwnd, &client);
  RECT area = GetDrawingArea(&client);
  int size = (int)GetDlgItemInt(hwnd, edt1, NULL, TRUE);
  POINT origin = GetPenOrigin(&area, size);

  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  if (pen == NULL) return;
  // The outline is drawn by Rectangle, which must not fill.
  SelectObject(hdc, GetStockObject(NULL_BRUSH));
  HDC memory = CreateCompatibleDC(hdc);
  if (memory == NULL) {
    DeleteObject(pen);
    return;
  }

  int source = (int)SendDlgItemMessageW(hwnd, cmb1, CB_GETCURSEL, 0, 0);
  BOOL bold = IsDlgButtonChecked(hwnd, chx1) == BST_CHECKED;
  FT_Face face = GetFace(source, bold);
  SetFaceSize(face, size);
  SelectCharmap(face);

  FT_GlyphSlot slot = CreateGlyphSlot(face, szText[ich]);
  if (slot == NULL) {
    DrawNotice(hwnd, hdc, &client, &area);
  } else {
    DrawGlyph(hdc, memory, pen, slot, origin, size);
  }

  DeleteDC(memory);
  DeleteObject(pen);
}

void OnPaint(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC hdc = BeginPaint(hwnd, &paint);
  if (hdc == NULL) return;
  DoPaint(hwnd, hdc);
  EndPaint(hwnd, &paint);
}
