// Placeholder: the graphics subset.
#include <windows.h>
extern "C" {
HDC WINAPI CreateCompatibleDC(HDC) { return nullptr; }
BOOL WINAPI DeleteDC(HDC) { return FALSE; }
HPEN WINAPI CreatePen(int, int, COLORREF) { return nullptr; }
HGDIOBJ WINAPI GetStockObject(int) { return nullptr; }
HGDIOBJ WINAPI SelectObject(HDC, HGDIOBJ) { return nullptr; }
BOOL WINAPI DeleteObject(HGDIOBJ) { return FALSE; }
int WINAPI GetObjectW(HANDLE, int, LPVOID) { return 0; }
HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD) { return nullptr; }
int WINAPI FillRect(HDC, const RECT*, HBRUSH) { return 0; }
BOOL WINAPI Rectangle(HDC, int, int, int, int) { return FALSE; }
BOOL WINAPI BitBlt(HDC, int, int, int, int, HDC, int, int, DWORD) { return FALSE; }
int WINAPI SetBkMode(HDC, int) { return 0; }
COLORREF WINAPI SetTextColor(HDC, COLORREF) { return 0; }
int WINAPI DrawTextW(HDC, LPCWSTR, int, LPRECT, UINT) { return 0; }
}
#include "gdi_surface.h"
#include "layer_testing.h"
namespace glyphmere {
HDC CreateSurfaceDC(const PixelSurface&) { return nullptr; }
void DeleteSurfaceDC(HDC) {}
HFONT CreateFontObject(const char*, int, int) { return nullptr; }
COLORREF GetSystemColor(int) { return RGB(240, 240, 240); }
namespace testing {
int LiveGdiObjects() { return 0; }
void FailGdiCreation(GdiFault) {}
void ClearGdiFaults() {}
}
}
