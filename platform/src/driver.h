// What the toolkit supplies to the Win32 subset: the windows of the dialog
// manager, the modal loop that runs them, and text drawn on a pixel surface.
// The services in this folder call only what is declared here; the toolkit
// driver (platform/qt) implements it, together with the testing interface
// (platform/testing/layer_testing.h), which it builds on this header and the
// services' counters (counters.h). No toolkit type appears here.
#ifndef GLYPHMERE_PLATFORM_DRIVER_H
#define GLYPHMERE_PLATFORM_DRIVER_H

#include <windows.h>

#include <string>

#include "dialog_template.h"
#include "surface_dc.h"

namespace glyphmere {

// ---------------------------------------------------------------------------
// Windows, as the Win32 calls see them: a dialog and the controls in it,
// each behind an opaque handle. user.cpp turns the Win32 calls into calls on
// these objects after checking the handles.

class Dialog;

class Window {
 public:
  // Registers the window under a new handle; `dialog` is the dialog that
  // holds it (the window itself for a dialog). Handles are never reused, so
  // a handle kept after its window is gone stays invalid.
  Window(Dialog* dialog, int id);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND handle() const { return handle_; }
  int id() const { return id_; }
  Dialog* dialog() const { return dialog_; }

  // The window text (caption, label or edit text). Setting an edit
  // control's text notifies EN_UPDATE and EN_CHANGE before it returns,
  // whether or not the text changed.
  virtual bool SetText(const std::u16string& text) = 0;
  virtual std::u16string Text() const = 0;
  // (0, 0, width, height); empty while a dialog is minimised.
  virtual RECT ClientRect() const = 0;
  virtual void Invalidate(const RECT* rect, bool erase) = 0;
  // A message sent to the window (SendMessageW). Check boxes answer
  // BM_GETCHECK; other windows answer it with BST_UNCHECKED (0).
  virtual LRESULT Send(UINT message, WPARAM wparam, LPARAM lparam) = 0;

 private:
  HWND handle_;
  int id_;
  Dialog* dialog_;
};

class Dialog : public Window {
 public:
  Dialog() : Window(this, 0) {}
  // The control with this identifier (the first one in template order), or
  // null.
  virtual Window* Control(int id) const = 0;
  // Marks the dialog as ended with `result`; the modal loop returns once
  // the current message has been handled.
  virtual void End(INT_PTR result) = 0;
  virtual HDC BeginPaint(PAINTSTRUCT* paint) = 0;
  virtual BOOL EndPaint(const PAINTSTRUCT* paint) = 0;
};

// The window of a handle, or null for a handle that is not (or no longer)
// a window.
Window* WindowFromHandle(HWND handle);

// ---------------------------------------------------------------------------
// Supplied by the toolkit driver.

// Builds the dialog of `dialog_template` and runs it modally; the window
// shows its own pixel surface, which the dialog's paints draw on. Starts
// the toolkit if it is not running. Returns the result given to EndDialog,
// or -1 when the dialog cannot be made.
INT_PTR RunModalDialog(const DialogTemplate& dialog_template, Window* owner,
                       DLGPROC procedure, LPARAM param);

// The font a device context draws text with. An empty family means the
// toolkit's default family.
struct TextFont {
  std::string family;
  int pixel_height = 0;
  int weight = 0;  // 100..900 as in GDI; 0 means normal (400)
};

// Colours and background mode of a device context.
struct TextPaint {
  COLORREF color = RGB(0, 0, 0);
  bool opaque = false;  // OPAQUE: fill each line's extent with `background`
  COLORREF background = RGB(255, 255, 255);
};

// Lays out `length` code units of `text` in `rect` as DrawTextW does with
// `format` (DT_LEFT, DT_CENTER, DT_TOP, DT_VCENTER with DT_SINGLELINE,
// DT_SINGLELINE, DT_WORDBREAK, DT_NOPREFIX; other flags are ignored) and
// draws it on `surface`, clipped to `rect` and to the surface. Lines are
// stacked one font height apart, as GDI does without DT_EXTERNALLEADING.
// Returns the height of the text (for DT_VCENTER, the offset from rect.top
// to the bottom of the text). On the main thread, starts the toolkit if it
// is not running (headless without a display). Once it runs, any thread may
// lay out and draw text, each on surfaces no other thread draws on at the
// time; before that, a call from another thread draws nothing and returns
// 0. An empty surface (no pixels) is laid out but not drawn on.
// With `extent`, nothing is drawn: it gets the laid-out text's rectangle
// from the rectangle's top-left corner (DT_CALCRECT).
int DrawTextOnSurface(const PixelSurface& surface, const WCHAR* text,
                      int length, const RECT& rect, UINT format,
                      const TextFont& font, const TextPaint& paint,
                      RECT* extent = nullptr);

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_DRIVER_H
