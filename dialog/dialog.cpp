// The comparison dialog's procedure. The settings live in the controls (the
// source list, the size box, the Bold box); only the character index is
// program state. Every change asks for a full repaint, which recomputes
// everything from the controls.
#include "dialog/dialog.h"

#include <dlgs.h>

#include "Glyphmere.h"
#include "engine/geometry.h"

static void Repaint(HWND hwnd) { InvalidateRect(hwnd, NULL, TRUE); }

static void ShowCurrentCharacter(HWND hwnd) {
  WCHAR text[2] = {szText[ich], 0};
  SetDlgItemTextW(hwnd, edt2, text);
}

BOOL OnInitDialog(HWND hwnd, HWND focus, LPARAM param) {
  (void)focus;
  (void)param;
  SendDlgItemMessageW(hwnd, cmb1, CB_ADDSTRING, 0, (LPARAM)L"Win");
  SendDlgItemMessageW(hwnd, cmb1, CB_ADDSTRING, 0, (LPARAM)L"Ros");
  SendDlgItemMessageW(hwnd, cmb1, CB_ADDSTRING, 0, (LPARAM)L"Wine");
  SendDlgItemMessageW(hwnd, cmb1, CB_SETCURSEL, 0, 0);
  SetDlgItemInt(hwnd, edt1, 20, TRUE);
  ShowCurrentCharacter(hwnd);
  // TRUE: the dialog manager puts the focus on the first tab stop.
  return TRUE;
}

// Every size change, minimising included, refits the pixel size to the new
// client area, overwriting whatever the size box held.
void OnSize(HWND hwnd, UINT state, int cx, int cy) {
  (void)state;
  (void)cx;
  (void)cy;
  RECT client;
  GetClientRect(hwnd, &client);
  RECT area = GetDrawingArea(&client);
  SetDlgItemInt(hwnd, edt1, (UINT)GetFittedSize(&area), TRUE);
  Repaint(hwnd);
}

void OnPsh1(HWND hwnd) {
  if (ich > 0) ich--;
  ShowCurrentCharacter(hwnd);
  Repaint(hwnd);
}

void OnPsh2(HWND hwnd) {
  if (ich + 1 < cchText) ich++;
  ShowCurrentCharacter(hwnd);
  Repaint(hwnd);
}

void OnCommand(HWND hwnd, int id, HWND control, UINT code) {
  (void)control;
  switch (id) {
    case IDOK:
    case IDCANCEL:
      EndDialog(hwnd, id);
      break;
    case psh1:
      if (code == BN_CLICKED) OnPsh1(hwnd);
      break;
    case psh2:
      if (code == BN_CLICKED) OnPsh2(hwnd);
      break;
    case chx1:
      if (code == BN_CLICKED) Repaint(hwnd);
      break;
    case cmb1:
      if (code == CBN_SELCHANGE) Repaint(hwnd);
      break;
    case edt1:
      if (code == EN_CHANGE) Repaint(hwnd);
      break;
  }
}

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam,
                            LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(hwnd, (HWND)wParam, lParam);
    case WM_SIZE:
      OnSize(hwnd, (UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam));
      return FALSE;
    case WM_PAINT:
      OnPaint(hwnd);
      return FALSE;
    case WM_COMMAND:
      OnCommand(hwnd, (int)LOWORD(wParam), (HWND)lParam, HIWORD(wParam));
      return FALSE;
  }
  return FALSE;
}
