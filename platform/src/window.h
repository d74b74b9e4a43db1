// The windows of the dialog manager as the Win32 calls see them: a dialog
// and the controls in it, each behind an opaque handle. The toolkit glue
// (platform/qt) implements them; user.cpp turns the Win32 calls into calls
// on these objects after checking the handles.
#ifndef GLYPHMERE_PLATFORM_WINDOW_H
#define GLYPHMERE_PLATFORM_WINDOW_H

#include <windows.h>

#include <string>

#include "dialog_template.h"

namespace glyphmere {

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
  // BST_CHECKED or BST_UNCHECKED for check boxes, BST_UNCHECKED otherwise.
  virtual UINT ButtonState() const { return BST_UNCHECKED; }
  // A message sent to the window (SendMessageW).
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

// Builds the dialog of `dialog_template` and runs it modally (toolkit glue).
// Returns the result given to EndDialog, or -1 when the dialog cannot be
// made.
INT_PTR RunModalDialog(const DialogTemplate& dialog_template, Window* owner,
                       DLGPROC procedure, LPARAM param);

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_WINDOW_H
