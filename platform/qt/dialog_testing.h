// The dialog manager's testing interface: the widgets behind window handles,
// a dialog's pixel surface, the messages its procedure received, and a hook
// that runs test code inside the modal loop. For the tests only.
#ifndef GLYPHMERE_PLATFORM_QT_DIALOG_TESTING_H
#define GLYPHMERE_PLATFORM_QT_DIALOG_TESTING_H

#include <windows.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "../src/gdi_surface.h"

class QWidget;

namespace glyphmere::testing {

// One message as the dialog procedure received it, in order.
struct MessageRecord {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// The top-level widget of a dialog, or the widget of a control; null for a
// handle that is not a live window.
QWidget* WidgetOf(HWND window);

// The pixels the dialog's paints draw on and its client area shows (empty
// for a handle that is not a dialog).
PixelSurface DialogSurface(HWND dialog);

// Messages received by a live dialog's procedure so far (empty for other
// handles), and those of the dialog that ended last, kept after it ended.
std::vector<MessageRecord> DialogMessages(HWND dialog);
std::vector<MessageRecord> LastDialogMessages();

// Runs `hook` once, inside the modal loop of the next dialog, as soon as the
// loop has started (the window is shown; its first paint may still be on its
// way). A dialog still running when the hook returns is ended with
// kHookReturned, so a failed check cannot leave a test waiting forever.
constexpr INT_PTR kHookReturned = -2;
void RunInNextDialog(std::function<void(HWND dialog)> hook);

// Runs a dialog from template bytes instead of a resource (templates the
// program does not carry, damaged ones).
INT_PTR DialogBoxFromTemplate(const void* data, size_t size, HWND owner,
                              DLGPROC procedure, LPARAM param);

// Window handles alive (dialogs and controls).
int LiveWindows();

}  // namespace glyphmere::testing

#endif  // GLYPHMERE_PLATFORM_QT_DIALOG_TESTING_H
