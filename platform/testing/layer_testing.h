// The Win32 subset's testing interface, for the tests, the benchmark and the
// tools: what a test of a real Win32 program would do to it. Input goes to
// window handles, pictures come from them, and the layer's own bookkeeping
// (message log, live objects, fault switches) is read and set here. Nothing
// here names the toolkit; the toolkit half is implemented in platform/qt.
#ifndef GLYPHMERE_PLATFORM_TESTING_LAYER_TESTING_H
#define GLYPHMERE_PLATFORM_TESTING_LAYER_TESTING_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "surface_dc.h"

// Virtual-key codes of the keys the tests press, with the platform's values.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F4 0x73

namespace glyphmere::testing {

// ---------------------------------------------------------------------------
// Graphics objects.

// Graphics objects created and not yet deleted (pens, brushes other than
// stock ones, bitmaps, fonts, device contexts). Stock objects never count.
int LiveGdiObjects();

// Creation calls that tests can make fail. Every switch is off unless a
// test turns it on; from FailGdiCreation on, every such call fails until
// ClearGdiFaults().
enum class GdiFault { kCreatePen, kCreateCompatibleDC, kCreateDIBSection };
void FailGdiCreation(GdiFault fault);
void ClearGdiFaults();

// What a font object was created with: glyphmere::GetFontAttributes
// (surface_dc.h).

// ---------------------------------------------------------------------------
// Windows.

// Window handles alive (dialogs and controls).
int LiveWindows();

// Runs `hook` once, inside the modal loop of the next dialog, as soon as the
// loop has started (the window is shown; its first paint may still be on its
// way). A dialog still running when the hook returns is ended with
// kHookReturned, so a failed check cannot leave a test waiting forever. A
// null hook cancels one that was set and not yet run.
constexpr INT_PTR kHookReturned = -2;
void RunInNextDialog(std::function<void(HWND dialog)> hook);

// Runs a dialog from template bytes instead of a resource (templates the
// program does not carry, damaged ones).
INT_PTR DialogBoxFromTemplate(const void* data, size_t size, HWND owner,
                              DLGPROC procedure, LPARAM param);

// What a window looks like from outside. Rectangles are in pixels: a
// control's relative to its dialog's client area, a dialog's client area on
// the screen.
struct WindowInfo {
  RECT rect = {0, 0, 0, 0};
  bool visible = false;
  bool enabled = false;
  bool tab_stop = false;  // Tab reaches it
  std::u16string text;    // caption, label or edit text as shown
  // Dialogs: the window's rectangle on the screen, its frame included (the
  // client area where the window system draws no frame); a control's rect.
  RECT frame = {0, 0, 0, 0};
  // Dialogs: the frame the window got.
  bool resizable = false;
  bool minimize_box = false;
  bool maximize_box = false;
  bool close_box = false;
  bool minimized = false;
  bool maximized = false;
};
// False for a handle that is not a live window.
bool GetWindowInfo(HWND window, WindowInfo* info);

// The screen's work area (the screen less what the desktop keeps, such as
// panels), in pixels.
RECT WorkArea();

// Waits until a dialog of ours is the active window (up to the usual
// timeout), then gives the window that has the keyboard focus; null when
// none of ours has it by then.
HWND WaitForFocus();

// ---------------------------------------------------------------------------
// Input, as a user gives it. Each call returns once the toolkit has handled
// the input (the notifications it causes have reached the dialog
// procedure); paints it asks for may still be pending. False for a handle
// that is not a live window.

// Modifier keys held during a key press; kKeypad marks the keypad's Enter.
enum Modifier : unsigned {
  kNone = 0,
  kShift = 1,
  kControl = 2,
  kAlt = 4,
  kKeypad = 8
};
// A key pressed and released while `window` has the focus (it is given the
// focus first). For a combo box whose list is dropped down, the key goes to
// the list.
bool PressKey(HWND window, UINT vk, unsigned modifiers = kNone);
// Characters typed into `window` (given the focus first), one key each.
bool TypeText(HWND window, const std::u16string& text);
// A left click in the middle of the window.
bool Click(HWND window);
// Gives `window` the keyboard focus, as a click on it would.
bool SetFocus(HWND window);
// The caret and selection of an edit control: from `start` to `end`
// (characters; -1 for the end of the text).
bool SelectText(HWND edit, int start, int end);
// Drops the list of a combo box down or closes it, and whether it is down.
bool ShowDropDown(HWND combo, bool show);
bool IsDroppedDown(HWND combo);

// The user changes the size of a dialog's client area, minimises,
// maximises or restores it, or clicks its close box. These return at once:
// what follows arrives through the toolkit (wait for it with WaitUntil).
bool ResizeClient(HWND dialog, int width, int height);
bool Minimize(HWND dialog);
bool Maximize(HWND dialog);
bool Restore(HWND dialog);
bool CloseBox(HWND dialog);

// ---------------------------------------------------------------------------
// The message loop.

// Starts the toolkit if it is not running, as the first dialog would (text
// drawing needs it).
void StartToolkit();

// Handles every pending event, posted calls and paints included, so that
// what a change causes has arrived.
void PumpMessages();
// Handles events until `done` holds; false after `timeout_ms`.
bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000);

// ---------------------------------------------------------------------------
// Pictures.

// Pixels as 0x00RRGGBB, rows top-down.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y) * width + x];
  }
};

// The pixels of a dialog's client area that its paints draw on, to read or
// to change (empty for a handle that is not a dialog). Valid until the
// dialog's size changes.
PixelSurface DialogSurface(HWND dialog);
// A copy of the dialog's surface.
Image CaptureSurface(HWND dialog);
// What the toolkit shows for a window (a dialog's client area with its
// controls, or one control), presented again first.
Image CaptureWindow(HWND window);

// ---------------------------------------------------------------------------
// The message log: what dialog procedures receive, kept only while a
// MessageLog object exists (the program never makes one, so it keeps
// nothing).

// One message as the dialog procedure received it, in order.
struct MessageRecord {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

class MessageLog {
 public:
  MessageLog();
  ~MessageLog();
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;
};

// Messages a live dialog's procedure received while a log was kept (empty
// for other handles), and those of the dialog that ended last.
std::vector<MessageRecord> DialogMessages(HWND dialog);
std::vector<MessageRecord> LastDialogMessages();

}  // namespace glyphmere::testing

#endif  // GLYPHMERE_PLATFORM_TESTING_LAYER_TESTING_H
