// The modal dialog: its window and controls made from the template, the
// creation messages in the platform's order (WM_SETFONT, WM_INITDIALOG,
// WM_SHOWWINDOW, WM_SIZE, WM_PAINT), default handling, and the modal loop.
#include "dialog_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <utility>

#include "application.h"
#include "convert.h"
#include "dialog_font.h"
#include "trace.h"

namespace glyphmere::qt {
namespace {

Qt::WindowFlags FlagsOf(DWORD style) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if ((style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
  if (style & WS_SYSMENU)
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

}  // namespace

DialogWidget::DialogWidget(DialogWindow* dialog, QWidget* parent,
                           Qt::WindowFlags flags)
    : QWidget(parent, flags), dialog_(dialog) {
  // Every paint covers the whole client area with the surface.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DialogWidget::paintEvent(QPaintEvent*) { dialog_->PaintEvent(); }

void DialogWidget::resizeEvent(QResizeEvent*) { dialog_->Resized(); }

void DialogWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange)
    dialog_->StateChanged(
        static_cast<QWindowStateChangeEvent*>(event)->oldState());
  QWidget::changeEvent(event);
}

// The close box and Alt+F4 under a window manager: WM_CLOSE, whose default
// handling cancels. The window stays until EndDialog.
void DialogWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  dialog_->CloseRequested();
}

void DialogWidget::keyPressEvent(QKeyEvent* event) {
  if (!dialog_->FilterKey(this, event)) QWidget::keyPressEvent(event);
}

// Keys of the controls come here first, as the platform's dialog manager
// sees them before the control does.
bool DialogWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress)
    return dialog_->FilterKey(watched, static_cast<QKeyEvent*>(event));
  return false;
}

// Up the parents, not to the widget's own window: a drop-down list is a
// window of its own whose parent is its combo box.
DialogWindow* DialogOfWidget(const QWidget* widget) {
  for (; widget != nullptr; widget = widget->parentWidget())
    if (auto* top = dynamic_cast<const DialogWidget*>(widget))
      return top->dialog();
  return nullptr;
}

DialogWindow::DialogWindow(const DialogTemplate& dialog_template,
                           DialogWindow* owner, DLGPROC procedure, LPARAM param)
    : template_(dialog_template),
      procedure_(procedure),
      param_(param),
      owner_(owner) {
  qfont_ = DialogFontOf(template_);
  units_ = DialogUnitsOf(qfont_);
  font_ = CreateFontObject(QFontInfo(qfont_).family().toUtf8().constData(),
                           qfont_.pixelSize(), 400);

  widget_ = std::make_unique<DialogWidget>(
      this, owner_ != nullptr ? owner_->widget() : nullptr,
      FlagsOf(template_.style));
  if (owner_ != nullptr) widget_->setWindowModality(Qt::WindowModal);
  widget_->setFont(qfont_);
  QPalette palette = widget_->palette();
  QColor face(static_cast<QRgb>(PixelOf(GetSystemColor(COLOR_BTNFACE))));
  palette.setColor(QPalette::Window, face);
  palette.setColor(QPalette::Button, face);
  widget_->setPalette(palette);
  widget_->setWindowTitle(ToQString(template_.caption));

  int width = units_.X(template_.cx);
  int height = units_.Y(template_.cy);
  widget_->resize(width, height);
  if (!(template_.style & WS_THICKFRAME)) widget_->setFixedSize(width, height);
  ResizeSurface(width, height);
  PlaceWindow();
}

DialogWindow::~DialogWindow() {
  tearing_down_ = true;
  if (paint_dc_ != nullptr) DeleteSurfaceDC(paint_dc_);
  KeepLastMessages(std::move(messages_));
  // The widgets go first (the controls' widgets are its children); the
  // control objects only hold pointers to them.
  widget_.reset();
  controls_.clear();
  if (font_ != nullptr) DeleteObject(font_);
}

QWidget* DialogWindow::widget() const { return widget_.get(); }

// DS_CENTER centres the window, its frame included, in the work area of
// its owner's screen; otherwise the template's x and y, in dialog units,
// are from the screen's origin. The frame is known once the window exists,
// so a centred window is placed again when it is shown.
void DialogWindow::PlaceWindow() {
  QScreen* screen = owner_ != nullptr ? owner_->widget()->screen()
                                      : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect area = screen->availableGeometry();
  QSize size = widget_->frameGeometry().size();
  QPoint position;
  if (template_.style & DS_CENTER) {
    position = QPoint(area.x() + (area.width() - size.width()) / 2,
                      area.y() + (area.height() - size.height()) / 2);
    // Never above or left of the work area, so the caption stays reachable.
    position.setX(std::max(position.x(), area.x()));
    position.setY(std::max(position.y(), area.y()));
  } else {
    position = screen->geometry().topLeft() +
               QPoint(units_.X(template_.x), units_.Y(template_.y));
  }
  widget_->move(position);
}

void DialogWindow::CreateControls() {
  QWidget* previous = nullptr;
  for (const DialogItemTemplate& item : template_.items) {
    std::unique_ptr<ControlWindow> control =
        CreateControlWindow(this, item, widget_.get());
    QWidget* widget = control->widget();
    control_of_object_[widget] = control.get();
    widget->installEventFilter(widget_.get());
    for (QObject* target : control->KeyTargets()) {
      control_of_object_[target] = control.get();
      target->installEventFilter(widget_.get());
    }
    // Template order is the tab order.
    if (widget->focusPolicy() != Qt::NoFocus) {
      if (previous != nullptr) QWidget::setTabOrder(previous, widget);
      previous = widget;
    }
    controls_.push_back(std::move(control));
  }
}

// The first control that Tab would reach.
ControlWindow* DialogWindow::FirstTabStop() const {
  for (const auto& control : controls_) {
    DWORD style = control->style();
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED))
      return control.get();
  }
  return nullptr;
}

INT_PTR DialogWindow::Run() {
  if (template_.has_font)
    Dispatch(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  CreateControls();

  // The first tab stop gets the focus when the procedure returns TRUE from
  // WM_INITDIALOG.
  ControlWindow* first = FirstTabStop();
  INT_PTR set_focus = Dispatch(
      WM_INITDIALOG,
      reinterpret_cast<WPARAM>(first != nullptr ? first->handle() : nullptr),
      param_);
  if (set_focus && first != nullptr && !ended_)
    first->widget()->setFocus(Qt::TabFocusReason);

  if (!ended_) Dispatch(WM_SHOWWINDOW, TRUE, 0);
  if (!ended_) {
    widget_->show();
    if (template_.style & DS_CENTER) PlaceWindow();
    widget_->raise();
    widget_->activateWindow();
    // A window that appears is painted whole, background first.
    Invalidate(nullptr, true);
    ReportSize();

    QEventLoop loop;
    loop_ = &loop;
    std::function<void(HWND)> hook = TakeNextDialogHook();
    if (hook) {
      QMetaObject::invokeMethod(
          widget_.get(),
          [this, hook] {
            hook(handle());
            if (!ended_) End(testing::kHookReturned);
          },
          Qt::QueuedConnection);
    }
    while (!ended_) loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
  }
  widget_->hide();
  return result_;
}

bool DialogWindow::SetText(const std::u16string& text) {
  widget_->setWindowTitle(ToQString(text));
  return true;
}

std::u16string DialogWindow::Text() const {
  return FromQString(widget_->windowTitle());
}

Window* DialogWindow::Control(int id) const {
  for (const auto& control : controls_)
    if (control->id() == id) return control.get();
  return nullptr;
}

ControlWindow* DialogWindow::ControlOf(const QObject* object) const {
  auto found = control_of_object_.find(object);
  return found == control_of_object_.end() ? nullptr : found->second;
}

void DialogWindow::End(INT_PTR result) {
  result_ = result;
  ended_ = true;
  if (loop_ != nullptr) loop_->exit();
}

INT_PTR DialogWindow::Dispatch(UINT message, WPARAM wparam, LPARAM lparam) {
  if (tearing_down_) return 0;
  if (KeepingMessageLog()) messages_.push_back({message, wparam, lparam});
  TraceMessage(message, wparam, lparam);
  if (procedure_ == nullptr) return 0;
  return procedure_(handle(), message, wparam, lparam);
}

void DialogWindow::Notify(int id, UINT code, const Window* control) {
  Dispatch(WM_COMMAND, MAKEWPARAM(id, code),
           reinterpret_cast<LPARAM>(control != nullptr ? control->handle()
                                                       : nullptr));
}

LRESULT DialogWindow::Send(UINT message, WPARAM wparam, LPARAM lparam) {
  // What the procedure handles (returns TRUE for) is done; the rest gets
  // the dialog's default handling.
  if (Dispatch(message, wparam, lparam)) return 0;
  switch (message) {
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_CLOSE:
      // Posted, as the platform does: IDCANCEL arrives from the loop.
      QMetaObject::invokeMethod(
          widget_.get(),
          [this] {
            if (!ended_) Notify(IDCANCEL, BN_CLICKED, Control(IDCANCEL));
          },
          Qt::QueuedConnection);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(&paint);
      EndPaint(&paint);
      return 0;
    }
    case WM_ERASEBKGND:
      FillSurface({0, 0, surface_width_, surface_height_},
                  PixelOf(GetSystemColor(COLOR_BTNFACE)));
      return 1;
    default:
      return 0;
  }
}

void DialogWindow::CloseRequested() {
  if (!ended_) Send(WM_CLOSE, 0, 0);
}

}  // namespace glyphmere::qt

namespace glyphmere {

INT_PTR RunModalDialog(const DialogTemplate& dialog_template, Window* owner,
                       DLGPROC procedure, LPARAM param) {
  qt::DialogWindow* owner_dialog = nullptr;
  if (owner != nullptr) {
    owner_dialog = dynamic_cast<qt::DialogWindow*>(owner->dialog());
    if (owner_dialog == nullptr) return -1;
  }
  qt::EnsureApplication();
  qt::DialogWindow dialog(dialog_template, owner_dialog, procedure, param);
  return dialog.Run();
}

}  // namespace glyphmere
