// The dialog manager's Win32 calls: modal dialogs from template resources,
// reading and writing their controls, invalidation and painting. Handles are
// checked against the table of live windows, so a stale or foreign handle
// makes a call fail instead of being followed. The windows themselves are
// built on the toolkit in platform/qt.
#include <windows.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "counters.h"
#include "dialog_numbers.h"
#include "dialog_template.h"
#include "driver.h"
#include "resources.h"

namespace glyphmere {
namespace {

// Window handles are multiples of 4 from 0x400000 on, counted in 64 bits
// and never reused; graphics handles are 4 n + 2 (gdi_objects.cpp), so the two
// spaces never meet, however many objects a long session makes.
constexpr uintptr_t kFirstWindowHandle = 0x400000;
// The multiples of 4 leave the two lowest bits clear, and a graphics handle has bit 1 set, so a
// change of this step or of the first handle must keep both at multiples of 4.
constexpr uintptr_t kWindowHandleStep = 4;

// Holds plain pointers and owns no window: the Window constructor adds an entry and the destructor
// removes it. There is no lock, so windows must be made, looked up and destroyed on one thread.
struct HandleTable {
  std::unordered_map<uintptr_t, Window*> windows;
  uintptr_t next = kFirstWindowHandle;
};

// The table is built on the first call, so it is ready whichever source file makes the first
// window.
HandleTable& Handles() {
  static HandleTable table;
  return table;
}

// Copies code units up to the terminating zero. A null pointer gives an empty string, so
// SetDlgItemTextW with null text sets an empty text instead of failing.
std::u16string TextOf(LPCWSTR text) {
  std::u16string result;
  if (text == nullptr) return result;
  for (size_t i = 0; text[i] != 0; i++) result.push_back(text[i]);
  return result;
}

// A dialog is its own dialog(), while a control's dialog() is the one that holds it. The
// comparison therefore turns away a control's handle where a dialog is needed.
Dialog* DialogFromHandle(HWND handle) {
  Window* window = WindowFromHandle(handle);
  if (window == nullptr || window->dialog() != window) return nullptr;
  return window->dialog();
}

// Null stands both for a handle that is not a dialog and for a dialog without such a control. The
// callers do not tell the two apart.
Window* ItemOf(HWND dialog, int id) {
  Dialog* owner = DialogFromHandle(dialog);
  return owner == nullptr ? nullptr : owner->Control(id);
}

}  // namespace

// Runs before the derived object exists, and for a Dialog the pointer passed is the object under
// construction, so it may only be stored here, not called through. The first window gets 0x400000,
// the second 0x400004.
Window::Window(Dialog* dialog, int id) : id_(id), dialog_(dialog) {
  HandleTable& table = Handles();
  uintptr_t value = table.next;
  table.next += kWindowHandleStep;
  handle_ = reinterpret_cast<HWND>(value);
  table.windows.emplace(value, this);
}

// This base destructor runs after the derived one, so the handle still resolves while a derived
// destructor is at work.
Window::~Window() {
  Handles().windows.erase(reinterpret_cast<uintptr_t>(handle_));
}

Window* WindowFromHandle(HWND handle) {
  if (handle == nullptr) return nullptr;
  HandleTable& table = Handles();
  auto it = table.windows.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.windows.end() ? nullptr : it->second;
}

int LiveWindowCount() { return static_cast<int>(Handles().windows.size()); }

}  // namespace glyphmere

using glyphmere::Dialog;
using glyphmere::Window;

extern "C" {

// Every failure before the dialog runs gives -1, the same value RunModalDialog returns when it
// cannot make the dialog. The owner is checked before the resource is looked up.
INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR template_name,
                               HWND owner, DLGPROC procedure, LPARAM param) {
  // The program's resources are linked into it; the instance names nothing
  // else.
  (void)instance;
  Window* owner_window = nullptr;
  // A null owner means a dialog without one, but a handle that is given and no longer live fails
  // the call.
  if (owner != nullptr) {
    owner_window = glyphmere::WindowFromHandle(owner);
    if (owner_window == nullptr) return -1;
  }
  glyphmere::ResourceData data;
  if (!glyphmere::FindResourceData(glyphmere::kResourceDialog, template_name,
                                   &data))
    return -1;
  glyphmere::DialogTemplate dialog_template;
  if (!glyphmere::ParseDialogTemplate(data.data, data.size, &dialog_template))
    return -1;
  return glyphmere::RunModalDialog(dialog_template, owner_window, procedure,
                                   param);
}

// Only marks the dialog as ended. The handle stays valid for the rest of the current message, so a
// dialog procedure may still read its controls after this call.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  Dialog* window = glyphmere::DialogFromHandle(dialog);
  if (window == nullptr) return FALSE;
  window->End(result);
  return TRUE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Window* item = glyphmere::ItemOf(dialog, id);
  return item == nullptr ? nullptr : item->handle();
}

LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wparam,
                            LPARAM lparam) {
  Window* target = glyphmere::WindowFromHandle(window);
  if (target == nullptr) return 0;
  return target->Send(message, wparam, lparam);
}

LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT message,
                                   WPARAM wparam, LPARAM lparam) {
  Window* item = glyphmere::ItemOf(dialog, id);
  if (item == nullptr) return 0;
  return item->Send(message, wparam, lparam);
}

BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  Window* item = glyphmere::ItemOf(dialog, id);
  if (item == nullptr) return FALSE;
  return item->SetText(glyphmere::TextOf(text)) ? TRUE : FALSE;
}

// The buffer is emptied before the control is looked up, so a missing control leaves an empty
// string and not old contents. With size 4 and the text "hello" the caller gets "hel" and 3; with
// size 1 only the zero is written.
UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  Window* item = glyphmere::ItemOf(dialog, id);
  if (item == nullptr) return 0;
  std::u16string text = item->Text();
  // At most size - 1 code units and the terminating zero.
  size_t count = text.size() < static_cast<size_t>(size - 1)
                     ? text.size()
                     : static_cast<size_t>(size - 1);
  for (size_t i = 0; i < count; i++) buffer[i] = text[i];
  buffer[count] = 0;
  return static_cast<UINT>(count);
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  Window* item = glyphmere::ItemOf(dialog, id);
  if (item == nullptr) return FALSE;
  return item->SetText(glyphmere::FormatDialogInt(value, is_signed != FALSE))
             ? TRUE
             : FALSE;
}

// The flag is cleared first, so the early return for a missing control leaves it FALSE. Only the
// flag tells a failed reading from a control that holds 0.
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated,
                          BOOL is_signed) {
  if (translated != nullptr) *translated = FALSE;
  Window* item = glyphmere::ItemOf(dialog, id);
  if (item == nullptr) return 0;
  bool ok = false;
  UINT value = glyphmere::ParseDialogInt(item->Text(), is_signed != FALSE, &ok);
  if (translated != nullptr) *translated = ok ? TRUE : FALSE;
  return value;
}

// Asks by message, the same way as SendDlgItemMessageW. A missing control answers 0, which is
// BST_UNCHECKED.
UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  Window* item = glyphmere::ItemOf(dialog, id);
  return item == nullptr ? 0 : static_cast<UINT>(item->Send(BM_GETCHECK, 0, 0));
}

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  Window* target = glyphmere::WindowFromHandle(window);
  if (target == nullptr) return FALSE;
  target->Invalidate(rect, erase != FALSE);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
  Window* target = glyphmere::WindowFromHandle(window);
  if (target == nullptr || rect == nullptr) return FALSE;
  *rect = target->ClientRect();
  return TRUE;
}

// Only dialogs can be painted this way; a control's handle gives null. EndPaint looks the handle
// up again, since the window may have gone between the two calls.
HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  Dialog* target = glyphmere::DialogFromHandle(window);
  if (target == nullptr || paint == nullptr) return nullptr;
  return target->BeginPaint(paint);
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
  Dialog* target = glyphmere::DialogFromHandle(window);
  if (target == nullptr || paint == nullptr) return FALSE;
  return target->EndPaint(paint);
}

}  // extern "C"
