// Placeholder: the dialog manager.
#include <windows.h>
extern "C" {
INT_PTR WINAPI DialogBoxParamW(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM) { return 0; }
BOOL WINAPI EndDialog(HWND, INT_PTR) { return FALSE; }
HWND WINAPI GetDlgItem(HWND, int) { return nullptr; }
LRESULT WINAPI SendMessageW(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT WINAPI SendDlgItemMessageW(HWND, int, UINT, WPARAM, LPARAM) { return 0; }
BOOL WINAPI SetDlgItemInt(HWND, int, UINT, BOOL) { return FALSE; }
UINT WINAPI GetDlgItemInt(HWND, int, BOOL*, BOOL) { return 0; }
BOOL WINAPI SetDlgItemTextW(HWND, int, LPCWSTR) { return FALSE; }
UINT WINAPI GetDlgItemTextW(HWND, int, LPWSTR, int) { return 0; }
UINT WINAPI IsDlgButtonChecked(HWND, int) { return 0; }
BOOL WINAPI InvalidateRect(HWND, const RECT*, BOOL) { return FALSE; }
BOOL WINAPI GetClientRect(HWND, LPRECT) { return FALSE; }
HDC WINAPI BeginPaint(HWND, LPPAINTSTRUCT) { return nullptr; }
BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT*) { return FALSE; }
}
