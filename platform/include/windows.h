// The Win32 subset that Glyphmere's application code uses, for platforms
// without a real Win32. Names, types and values are the ones the Windows
// headers give; only what our code calls is here. The resource compiler
// includes this file too (RC_INVOKED), so it sees the constants only.
#ifndef GLYPHMERE_PLATFORM_WINDOWS_H
#define GLYPHMERE_PLATFORM_WINDOWS_H

// Window and control styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Equal to WS_BORDER | WS_DLGFRAME (0x00800000 + 0x00400000), so a caption test must compare the
// masked value with the whole constant: a plain border already gives a nonzero result.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// These two bits are the same as WS_MINIMIZEBOX and WS_MAXIMIZEBOX; whether the window is a
// control in a dialog or a framed window decides the meaning.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW                                                   \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | \
   WS_MAXIMIZEBOX)

// The low 16 bits of a style belong to the window's class, so values repeat between the DS_, CBS_,
// ES_ and BS_ groups: 0x0800 is DS_CENTER on a dialog but ES_READONLY on an edit control.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_CENTER 0x0800L

#define CBS_DROPDOWNLIST 0x0003L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_HASSTRINGS 0x0200L

#define ES_LEFT 0x0000L
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L

#define BS_PUSHBUTTON 0x00000000L
// Button types are numbers in the low bits, not independent flags: mask the type out and compare
// it, as BS_PUSHBUTTON is zero and no bit test can find it.
#define BS_AUTOCHECKBOX 0x00000003L

#define IDOK 1
#define IDCANCEL 2

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_ENGLISH_US 0x01

#define RT_MANIFEST 24
#define CREATEPROCESS_MANIFEST_RESOURCE_ID 1

// The version resource: its name and the fixed part's flags, operating
// system and file type.
#define VS_VERSION_INFO 1
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VOS_NT_WINDOWS32 0x00040004L
#define VFT_APP 0x00000001L
#define VFT2_UNKNOWN 0x00000000L

#ifndef RC_INVOKED

#include <stddef.h>
#include <stdint.h>

#define WINAPI
#define CALLBACK
#define APIENTRY

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260

// The application sources are built with 2-byte wchar_t so that L"" literals
// are UTF-16, as on Windows. The layer itself is built with the compiler's
// usual 4-byte wchar_t and sees the same code units as char16_t; every call
// below has C linkage, so both views meet at the same symbols.
#if defined(__SIZEOF_WCHAR_T__) && __SIZEOF_WCHAR_T__ == 2
typedef wchar_t WCHAR;
#else
typedef char16_t WCHAR;
#endif

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// Fixed at 32 bits rather than written as a long, which is 64 bits on LP64 platforms; the bitmap
// structures below depend on it for their layout.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t DWORD_PTR;
typedef intptr_t LONG_PTR;
// Message parameters are pointer-sized because some messages carry a handle or a string pointer in
// them; keeping one in a DWORD would cut it on a 64-bit build.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef DWORD COLORREF;
typedef void* LPVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;

// Handles are distinct pointer types, as with STRICT, so that a pen cannot be
// passed where a window is expected.
#define GLYPHMERE_DECLARE_HANDLE(name) \
  struct name##__ {                    \
    int unused;                        \
  };                                   \
  typedef struct name##__* name
GLYPHMERE_DECLARE_HANDLE(HWND);
GLYPHMERE_DECLARE_HANDLE(HINSTANCE);
GLYPHMERE_DECLARE_HANDLE(HDC);
GLYPHMERE_DECLARE_HANDLE(HBITMAP);
GLYPHMERE_DECLARE_HANDLE(HPEN);
GLYPHMERE_DECLARE_HANDLE(HBRUSH);
GLYPHMERE_DECLARE_HANDLE(HFONT);
GLYPHMERE_DECLARE_HANDLE(HRSRC);
#undef GLYPHMERE_DECLARE_HANDLE
typedef void* HANDLE;
// Any handle converts to this without a cast, but C++ needs one on the way back, as in DrawGlyph's
// (HBRUSH)GetStockObject(WHITE_BRUSH).
typedef void* HGDIOBJ;
typedef HINSTANCE HMODULE;

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
// The shift binds tighter than the |, so b alone moves up: MAKELONG(5, 300) is 300 * 65536 + 5 =
// 19660805. The WORD casts keep a negative a from spilling ones into the high half.
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | ((DWORD)((WORD)(b))) << 16))
// The DWORD cast comes before the widening so that a high word of 0x8000 or more is not
// sign-extended: 0x80000000 stays that value in a 64-bit WPARAM.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
// Gives a number below 65536 dressed as a pointer. Code that takes such a name must test it with
// IS_INTRESOURCE before reading it as a string.
#define MAKEINTRESOURCEW(i) ((LPWSTR)((UINT_PTR)((WORD)(i))))
#define IS_INTRESOURCE(r) ((((UINT_PTR)(r)) >> 16) == 0)
// Red is the low byte: RGB(255, 128, 0) is 0x000080FF. A PixelSurface pixel is 0x00RRGGBB, so red
// and blue must change places between the two.
#define RGB(r, g, b)                                   \
  ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | \
              (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

// Right and bottom are exclusive: left 10 and right 15 cover columns 10 to 14. Nothing keeps the
// edges in order, and GetDrawingArea can return a bottom above its top.
typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT;

typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // Negative for an image stored top row first. ConvertToGrayscaleBitmapRect passes -rows and then
  // writes row y at y * stride.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Stands for a table of variable length. A caller with 256 colours declares its own struct, the
  // header followed by the full array, and casts its address.
  RGBQUAD bmiColors[1];
} BITMAPINFO;

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // The distance between rows, which a DIB section rounds up to a multiple of 4: 13 pixels at 8
  // bits take 16 bytes, and the converter fills the 3 left over with white.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP;

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Messages and notifications.
#define WM_SIZE 0x0005
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_INITDIALOG 0x0110
// The low word of wparam is the control's id and the high word its notification code, which has
// meaning only together with the kind of control that sent it.
#define WM_COMMAND 0x0111

#define SW_SHOWDEFAULT 10

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

#define BN_CLICKED 0
#define CBN_SELCHANGE 1
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400

#define CB_GETCURSEL 0x0147
#define CB_ADDSTRING 0x0143
#define CB_GETCOUNT 0x0146
#define CB_SETCURSEL 0x014E
#define CB_GETLBTEXT 0x0148
#define CB_ERR (-1)

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BST_UNCHECKED 0
#define BST_CHECKED 1

// Graphics constants.
#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define SRCCOPY 0x00CC0020
#define PS_SOLID 0
#define WHITE_BRUSH 0
// Selected before DrawGlyph, this makes Rectangle leave the interior alone; with a filling brush
// the outline step would paint over the glyph.
#define NULL_BRUSH 5
#define BLACK_PEN 7
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10
#define TRANSPARENT 1
#define OPAQUE 2

// GetClipBox's results.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COLOR_BTNFACE 15
// DT_TOP and DT_LEFT are zero, the defaults when no other alignment is given, so they cannot be
// tested for with &.
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_VCENTER 0x0004
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

#ifdef __cplusplus
extern "C" {
#endif

// The program's entry point, which the layer's main() calls.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line,
                   int show);

// Kernel services.
int WINAPI lstrlenW(LPCWSTR string);
// Takes no buffer size, so the caller must check the total length first, as GetFontPath does.
LPSTR WINAPI lstrcatA(LPSTR destination, LPCSTR source);
UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size);
void WINAPI OutputDebugStringA(LPCSTR text);

// Resources.
int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);

// Dialogs and controls.
INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR template_name,
                               HWND owner, DLGPROC procedure, LPARAM param);
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
HWND WINAPI GetDlgItem(HWND dialog, int id);
LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wparam,
                            LPARAM lparam);
LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT message,
                                   WPARAM wparam, LPARAM lparam);
BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated,
                          BOOL is_signed);
BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size);
UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint);

// Graphics.
HDC WINAPI CreateCompatibleDC(HDC dc);
BOOL WINAPI DeleteDC(HDC dc);
HPEN WINAPI CreatePen(int style, int width, COLORREF color);
HGDIOBJ WINAPI GetStockObject(int object);
// Returns the object it replaces, or NULL on failure for a pen, brush, font or bitmap. DrawGlyph
// puts that object back when it is done, since a bitmap can be in only one device context at a
// time and a selected object should not be deleted.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
BOOL WINAPI DeleteObject(HGDIOBJ object);
int WINAPI GetObjectW(HANDLE object, int size, LPVOID buffer);
// The pixels behind `bits` belong to the bitmap: DeleteObject on the handle releases them, and the
// pointer is invalid from then on.
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage,
                                void** bits, HANDLE section, DWORD offset);
int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI BitBlt(HDC destination, int x, int y, int width, int height,
                   HDC source, int source_x, int source_y, DWORD rop);
int WINAPI GetClipBox(HDC dc, LPRECT rect);
int WINAPI SetBkMode(HDC dc, int mode);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
int WINAPI DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect,
                     UINT format);

#ifdef __cplusplus
}
#endif

#endif  // RC_INVOKED
#endif  // GLYPHMERE_PLATFORM_WINDOWS_H
