// The window half of the testing interface on the toolkit: input given to
// window handles as a user gives it, what windows look like and show, the
// live window count, the message loop run until a change has arrived, and
// the message log, which dialogs keep only while a test holds a MessageLog.
// The graphics half is testing_gdi.cpp.
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <utility>

#include "application.h"
#include "convert.h"
#include "counters.h"
#include "dialog_window.h"
#include "layer_testing.h"

namespace glyphmere {
namespace qt {
namespace {

std::function<void(HWND)>& NextHook() {
  static std::function<void(HWND)> hook;
  return hook;
}

int& MessageLogs() {
  static int logs = 0;
  return logs;
}

std::vector<testing::MessageRecord>& LastMessages() {
  static std::vector<testing::MessageRecord> messages;
  return messages;
}

DialogWindow* DialogOf(HWND handle) {
  return dynamic_cast<DialogWindow*>(WindowFromHandle(handle));
}

// Runs `action` on the top-level widget of a dialog, as the user's window
// manager would; false for a handle that is not a dialog.
template <class Action>
bool OnDialogWidget(HWND handle, Action action) {
  DialogWindow* dialog = DialogOf(handle);
  if (dialog == nullptr) return false;
  action(dialog->widget());
  return true;
}

ControlWindow* ControlOfHandle(HWND handle) {
  return dynamic_cast<ControlWindow*>(WindowFromHandle(handle));
}

// The widget of a window handle: a dialog's top-level widget or a
// control's widget.
QWidget* WidgetOf(HWND handle) {
  if (DialogWindow* dialog = DialogOf(handle)) return dialog->widget();
  if (ControlWindow* control = ControlOfHandle(handle))
    return control->widget();
  return nullptr;
}

// The window handle a widget stands for: the innermost control or dialog
// up its parents.
HWND HandleOfWidget(const QWidget* widget) {
  DialogWindow* dialog = DialogOfWidget(widget);
  if (dialog == nullptr) return nullptr;
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (w == dialog->widget()) return dialog->handle();
    if (ControlWindow* control = dialog->ControlOf(w)) return control->handle();
  }
  return dialog->handle();
}

// A dialog of ours is the active window (a drop-down list open over it
// counts).
bool OursActive() {
  if (QApplication::activePopupWidget() != nullptr &&
      DialogOfWidget(QApplication::activePopupWidget()) != nullptr)
    return true;
  QWidget* active = QApplication::activeWindow();
  return active != nullptr && DialogOfWidget(active) != nullptr;
}

// The widget that keys given to `handle` go to, focused first as a user
// would have it: a control (or its dropped-down list), or the dialog's own
// focus.
QWidget* KeyTarget(HWND handle) {
  if (ControlWindow* control = ControlOfHandle(handle)) {
    QWidget* target = control->KeyWidget();
    if (target == control->widget() && !target->hasFocus())
      target->setFocus(Qt::MouseFocusReason);
    return target;
  }
  if (DialogWindow* dialog = DialogOf(handle)) {
    QWidget* focus = dialog->widget()->focusWidget();
    return focus != nullptr ? focus : dialog->widget();
  }
  return nullptr;
}

// A key press and its release, as the window system delivers them; the
// release is left out when the press destroyed the target.
void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers,
             const QString& text) {
  QPointer<QWidget> alive(target);
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(target, &press);
  if (alive.isNull()) return;
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(target, &release);
}

// The toolkit's key for a virtual-key code, and the character it types.
bool KeyOf(UINT vk, bool shift, int* key, QString* text) {
  *text = QString();
  switch (vk) {
    case VK_BACK:
      *key = Qt::Key_Backspace;
      *text = QStringLiteral("\b");
      return true;
    case VK_TAB:
      *key = shift ? Qt::Key_Backtab : Qt::Key_Tab;
      if (!shift) *text = QStringLiteral("\t");
      return true;
    case VK_RETURN:
      *key = Qt::Key_Return;
      *text = QStringLiteral("\r");
      return true;
    case VK_ESCAPE:
      *key = Qt::Key_Escape;
      *text = QString(QChar(0x1B));
      return true;
    case VK_SPACE:
      *key = Qt::Key_Space;
      *text = QStringLiteral(" ");
      return true;
    case VK_PRIOR:
      *key = Qt::Key_PageUp;
      return true;
    case VK_NEXT:
      *key = Qt::Key_PageDown;
      return true;
    case VK_END:
      *key = Qt::Key_End;
      return true;
    case VK_HOME:
      *key = Qt::Key_Home;
      return true;
    case VK_LEFT:
      *key = Qt::Key_Left;
      return true;
    case VK_UP:
      *key = Qt::Key_Up;
      return true;
    case VK_RIGHT:
      *key = Qt::Key_Right;
      return true;
    case VK_DOWN:
      *key = Qt::Key_Down;
      return true;
    case VK_DELETE:
      *key = Qt::Key_Delete;
      return true;
    case VK_F4:
      *key = Qt::Key_F4;
      return true;
    default:
      break;
  }
  // Letters and digits: their virtual-key codes are the upper-case ASCII
  // characters, as are the toolkit's keys.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
    *key = static_cast<int>(vk);
    char c = static_cast<char>(vk);
    if (!shift && vk >= 'A') c = static_cast<char>(c - 'A' + 'a');
    *text = QString(QChar(c));
    return true;
  }
  return false;  // a key the tests do not press
}

}  // namespace

bool KeepingMessageLog() { return MessageLogs() > 0; }

std::function<void(HWND)> TakeNextDialogHook() {
  std::function<void(HWND)> hook = std::move(NextHook());
  NextHook() = nullptr;
  return hook;
}

void KeepLastMessages(std::vector<testing::MessageRecord> messages) {
  LastMessages() = std::move(messages);
}

}  // namespace qt

namespace testing {

void StartToolkit() { qt::EnsureApplication(); }

// ---------------------------------------------------------------------------
// Dialogs.

int LiveWindows() { return LiveWindowCount(); }

void RunInNextDialog(std::function<void(HWND dialog)> hook) {
  qt::NextHook() = std::move(hook);
}

INT_PTR DialogBoxFromTemplate(const void* data, size_t size, HWND owner,
                              DLGPROC procedure, LPARAM param) {
  Window* owner_window = nullptr;
  if (owner != nullptr) {
    owner_window = WindowFromHandle(owner);
    if (owner_window == nullptr) return -1;
  }
  DialogTemplate dialog_template;
  if (data == nullptr ||
      !ParseDialogTemplate(static_cast<const unsigned char*>(data), size,
                           &dialog_template))
    return -1;
  return RunModalDialog(dialog_template, owner_window, procedure, param);
}

bool GetWindowInfo(HWND window, WindowInfo* info) {
  QWidget* widget = qt::WidgetOf(window);
  if (widget == nullptr || info == nullptr) return false;
  *info = WindowInfo();
  info->rect = qt::FromQRect(widget->geometry());
  info->visible = widget->isVisible();
  info->enabled = widget->isEnabled();
  info->text = WindowFromHandle(window)->Text();
  if (qt::DialogOf(window) != nullptr) {
    info->frame = qt::FromQRect(widget->frameGeometry());
    Qt::WindowFlags flags = widget->windowFlags();
    info->resizable = widget->minimumSize() != widget->maximumSize();
    info->minimize_box = (flags & Qt::WindowMinimizeButtonHint) != 0;
    info->maximize_box = (flags & Qt::WindowMaximizeButtonHint) != 0;
    info->close_box = (flags & Qt::WindowCloseButtonHint) != 0;
    info->minimized = widget->isMinimized();
    info->maximized = (widget->windowState() & Qt::WindowMaximized) != 0;
  } else {
    info->frame = info->rect;
    info->tab_stop = (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
  }
  return true;
}

RECT WorkArea() {
  qt::EnsureApplication();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {0, 0, 0, 0};
  return qt::FromQRect(screen->availableGeometry());
}

HWND WaitForFocus() {
  if (!WaitUntil(qt::OursActive)) return nullptr;
  return qt::HandleOfWidget(QApplication::focusWidget());
}

// ---------------------------------------------------------------------------
// Input.

bool PressKey(HWND window, UINT vk, unsigned modifiers) {
  int key = 0;
  QString text;
  if (!qt::KeyOf(vk, (modifiers & kShift) != 0, &key, &text)) return false;
  QWidget* target = qt::KeyTarget(window);
  if (target == nullptr) return false;
  Qt::KeyboardModifiers qt_modifiers;
  if (modifiers & kShift) qt_modifiers |= Qt::ShiftModifier;
  if (modifiers & kControl) qt_modifiers |= Qt::ControlModifier;
  if (modifiers & kAlt) qt_modifiers |= Qt::AltModifier;
  if (modifiers & kKeypad) {
    qt_modifiers |= Qt::KeypadModifier;
    if (key == Qt::Key_Return) key = Qt::Key_Enter;
  }
  // Held Control or Alt types no character.
  if (modifiers & (kControl | kAlt)) text.clear();
  qt::SendKey(target, key, qt_modifiers, text);
  return true;
}

bool TypeText(HWND window, const std::u16string& text) {
  QWidget* target = qt::KeyTarget(window);
  if (target == nullptr) return false;
  QPointer<QWidget> alive(target);
  for (char16_t c : text) {
    if (alive.isNull()) return false;
    // The toolkit's key of a printable character is its upper-case code.
    QChar character(c);
    int key = static_cast<int>(character.toUpper().unicode());
    qt::SendKey(target, key, Qt::NoModifier, QString(character));
  }
  return true;
}

bool Click(HWND window) {
  QWidget* target = qt::WidgetOf(window);
  if (target == nullptr) return false;
  // A click gives the focus to a control that takes it by clicks.
  if (qt::ControlOfHandle(window) != nullptr &&
      (target->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus &&
      target->isEnabled())
    target->setFocus(Qt::MouseFocusReason);
  QPointer<QWidget> alive(target);
  QPointF middle(target->width() / 2, target->height() / 2);
  QPointF global(target->mapToGlobal(middle.toPoint()));
  QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  if (alive.isNull()) return true;
  QMouseEvent release(QEvent::MouseButtonRelease, middle, global,
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
  return true;
}

bool SetFocus(HWND window) {
  if (qt::DialogWindow* dialog = qt::DialogOf(window)) {
    dialog->widget()->activateWindow();
    return true;
  }
  QWidget* widget = qt::WidgetOf(window);
  if (widget == nullptr) return false;
  widget->setFocus(Qt::MouseFocusReason);
  return true;
}

bool SelectText(HWND edit, int start, int end) {
  qt::ControlWindow* control = qt::ControlOfHandle(edit);
  return control != nullptr && control->SelectText(start, end);
}

bool ShowDropDown(HWND combo, bool show) {
  qt::ControlWindow* control = qt::ControlOfHandle(combo);
  return control != nullptr && control->ShowDropDown(show);
}

bool IsDroppedDown(HWND combo) {
  qt::ControlWindow* control = qt::ControlOfHandle(combo);
  return control != nullptr && control->IsDroppedDown();
}

bool ResizeClient(HWND dialog, int width, int height) {
  return qt::OnDialogWidget(dialog,
                            [&](QWidget* w) { w->resize(width, height); });
}

bool Minimize(HWND dialog) {
  return qt::OnDialogWidget(dialog, [](QWidget* w) { w->showMinimized(); });
}

bool Maximize(HWND dialog) {
  return qt::OnDialogWidget(dialog, [](QWidget* w) { w->showMaximized(); });
}

bool Restore(HWND dialog) {
  return qt::OnDialogWidget(dialog, [](QWidget* w) { w->showNormal(); });
}

bool CloseBox(HWND dialog) {
  return qt::OnDialogWidget(dialog, [](QWidget* w) { w->close(); });
}

// ---------------------------------------------------------------------------
// The message loop.

void PumpMessages() {
  if (QCoreApplication::instance() == nullptr) return;
  // Posted calls can post more (a size report, then its paint): a few
  // rounds let a chain of them run out.
  for (int i = 0; i < 4; i++) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

bool WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end =
      Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= end) return false;
    if (QCoreApplication::instance() != nullptr) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QThread::msleep(2);
  }
}

// ---------------------------------------------------------------------------
// Pictures.

PixelSurface DialogSurface(HWND dialog) {
  qt::DialogWindow* found = qt::DialogOf(dialog);
  return found != nullptr ? found->surface() : PixelSurface();
}

Image CaptureSurface(HWND dialog) {
  Image image;
  PixelSurface surface = DialogSurface(dialog);
  if (surface.pixels == nullptr) return image;
  image.width = surface.width;
  image.height = surface.height;
  image.pixels.reserve(static_cast<size_t>(surface.width) * surface.height);
  for (int y = 0; y < surface.height; y++)
    for (int x = 0; x < surface.width; x++)
      image.pixels.push_back(
          surface.pixels[static_cast<size_t>(y) * surface.stride + x] &
          0x00FFFFFFu);
  return image;
}

Image CaptureWindow(HWND window) {
  Image image;
  QWidget* widget = qt::WidgetOf(window);
  if (widget == nullptr) return image;
  QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  image.width = shown.width();
  image.height = shown.height();
  image.pixels.reserve(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; y++) {
    const QRgb* row = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
    for (int x = 0; x < image.width; x++)
      image.pixels.push_back(static_cast<uint32_t>(row[x]) & 0x00FFFFFFu);
  }
  return image;
}

// ---------------------------------------------------------------------------
// The message log.

MessageLog::MessageLog() { qt::MessageLogs()++; }

MessageLog::~MessageLog() { qt::MessageLogs()--; }

std::vector<MessageRecord> DialogMessages(HWND dialog) {
  qt::DialogWindow* found = qt::DialogOf(dialog);
  return found != nullptr ? found->messages() : std::vector<MessageRecord>();
}

std::vector<MessageRecord> LastDialogMessages() { return qt::LastMessages(); }

}  // namespace testing
}  // namespace glyphmere
