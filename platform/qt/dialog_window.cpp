// The modal dialog on Qt Widgets. The dialog procedure gets the messages in
// the platform's order: WM_SETFONT, WM_INITDIALOG, WM_SHOWWINDOW, the first
// WM_SIZE, then WM_PAINT whenever the update region is not empty. The window
// shows its own pixel surface, so Qt's repaints (focus changes, exposures)
// never reach the procedure: only the layer's update region makes a
// WM_PAINT, and several invalidations before a paint make one.
#include "dialog_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "kernel.h"

namespace glyphmere::qt {
namespace {

// What the platform measures its average character width on.
const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The program declares no DPI awareness, so its pixels are logical ones at
// 96 per inch: a 9 point font is 12 pixels high.
constexpr int kLogicalDpi = 96;

// How long a maximise or its undoing waits for the window manager's resize
// before its WM_SIZE goes out without one, in milliseconds.
constexpr int kResizeWait = 500;

std::function<void(HWND)>& NextHook() {
  static std::function<void(HWND)> hook;
  return hook;
}

// GLYPHMERE_TRACE_DIALOG set: every message to a dialog procedure is
// written to standard error, for following a dialog on a real display.
bool Tracing() {
  static const bool tracing =
      qEnvironmentVariableIsSet("GLYPHMERE_TRACE_DIALOG");
  return tracing;
}

const char* MessageName(UINT message) {
  switch (message) {
    case WM_SIZE:
      return "WM_SIZE";
    case WM_PAINT:
      return "WM_PAINT";
    case WM_CLOSE:
      return "WM_CLOSE";
    case WM_ERASEBKGND:
      return "WM_ERASEBKGND";
    case WM_SHOWWINDOW:
      return "WM_SHOWWINDOW";
    case WM_SETFONT:
      return "WM_SETFONT";
    case WM_GETFONT:
      return "WM_GETFONT";
    case WM_INITDIALOG:
      return "WM_INITDIALOG";
    case WM_COMMAND:
      return "WM_COMMAND";
    default:
      return "message";
  }
}

void Trace(UINT message, WPARAM wparam, LPARAM lparam) {
  std::string line = std::string("dialog ") + MessageName(message);
  char numbers[96];
  if (message == WM_SIZE) {
    std::snprintf(numbers, sizeof numbers, " %u %dx%d",
                  static_cast<unsigned>(wparam), LOWORD(lparam),
                  HIWORD(lparam));
  } else if (message == WM_COMMAND) {
    std::snprintf(numbers, sizeof numbers, " id=%u code=0x%x", LOWORD(wparam),
                  HIWORD(wparam));
  } else {
    std::snprintf(numbers, sizeof numbers, " 0x%04x 0x%llx 0x%llx", message,
                  static_cast<unsigned long long>(wparam),
                  static_cast<unsigned long long>(lparam));
  }
  line += numbers;
  // A changed edit box: its new text, as UTF-8.
  if (message == WM_COMMAND && HIWORD(wparam) == EN_CHANGE) {
    Window* control = WindowFromHandle(reinterpret_cast<HWND>(lparam));
    if (control != nullptr)
      line += " text=" + ToQString(control->Text()).toStdString();
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

std::vector<testing::MessageRecord>& LastMessages() {
  static std::vector<testing::MessageRecord> messages;
  return messages;
}

bool SameFace(const std::u16string& face, const char* name) {
  if (face.size() != std::char_traits<char>::length(name)) return false;
  for (size_t i = 0; i < face.size(); i++) {
    char16_t a = face[i], b = static_cast<char16_t>(name[i]);
    if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
    if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
    if (a != b) return false;
  }
  return true;
}

// The system's sans face. Asked for by the generic name with a style hint:
// fontconfig answers names it does not know with whatever it ranks first,
// which need not be a sans face.
QString SansFamily() {
  QFont probe(QStringLiteral("Sans Serif"));
  probe.setStyleHint(QFont::SansSerif);
  return QFontInfo(probe).family();
}

// The dialog font of a template. "MS Shell Dlg" (and its variants) is the
// platform's logical name for its dialog face and maps to the sans face; a
// real family that is not installed falls back to it too.
QFont DialogFontOf(const DialogTemplate& dialog_template) {
  QString family = SansFamily();
  int points = 9;
  if (dialog_template.has_font) {
    points = dialog_template.point_size;
    const std::u16string& face = dialog_template.face_name;
    bool logical = SameFace(face, "MS Shell Dlg") ||
                   SameFace(face, "MS Shell Dlg 2") || face.empty();
    if (!logical) {
      QFont wanted(ToQString(face));
      wanted.setStyleHint(QFont::SansSerif);
      QString found = QFontInfo(wanted).family();
      if (found.compare(ToQString(face), Qt::CaseInsensitive) == 0)
        family = found;
    }
  }
  QFont font(family);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(1, MulDivRound(points, kLogicalDpi, 72)));
  return font;
}

Qt::WindowFlags FlagsOf(DWORD style) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if ((style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
  if (style & WS_SYSMENU)
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

bool IsEmpty(const RECT& rect) {
  return rect.right <= rect.left || rect.bottom <= rect.top;
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT result = {std::max(a.left, b.left), std::max(a.top, b.top),
                 std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (IsEmpty(result)) result = {0, 0, 0, 0};
  return result;
}

RECT Union(const RECT& a, const RECT& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top),
          std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

// The top-level window: hands its events to the dialog.
class DialogWidget : public QWidget {
 public:
  DialogWidget(DialogWindow* dialog, QWidget* parent, Qt::WindowFlags flags)
      : QWidget(parent, flags), dialog_(dialog) {
    // Every paint covers the whole client area with the surface.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override { dialog_->PaintEvent(); }
  void resizeEvent(QResizeEvent*) override { dialog_->Resized(); }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange)
      dialog_->StateChanged(
          static_cast<QWindowStateChangeEvent*>(event)->oldState());
    QWidget::changeEvent(event);
  }
  // The close box and Alt+F4 under a window manager: WM_CLOSE, whose
  // default handling cancels. The window stays until EndDialog.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    dialog_->CloseRequested();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (!dialog_->FilterKey(this, event)) QWidget::keyPressEvent(event);
  }
  // Keys of the controls come here first, as the platform's dialog manager
  // sees them before the control does.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress)
      return dialog_->FilterKey(watched, static_cast<QKeyEvent*>(event));
    return false;
  }

 private:
  DialogWindow* dialog_;
};

void EnsureApplication() {
  if (QCoreApplication::instance() == nullptr) {
    // Kept for the life of the process, as the toolkit expects.
    static QApplication* application =
        new QApplication(ProcessArgc(), ProcessArgv());
    (void)application;
  }
  // The modal loop ends dialogs, not the last window closing.
  QApplication::setQuitOnLastWindowClosed(false);
}

DialogWindow::DialogWindow(const DialogTemplate& dialog_template,
                           DialogWindow* owner, DLGPROC procedure, LPARAM param)
    : template_(dialog_template),
      procedure_(procedure),
      param_(param),
      owner_(owner) {
  has_font_ = template_.has_font;
  qfont_ = DialogFontOf(template_);
  QFontMetrics metrics(qfont_);
  units_.base_x = BaseUnitFromLetterWidth(
      metrics.horizontalAdvance(QString::fromLatin1(kLetters)));
  units_.base_y = metrics.height();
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
  PlaceWindow(template_);
}

DialogWindow::~DialogWindow() {
  tearing_down_ = true;
  if (paint_dc_ != nullptr) DeleteSurfaceDC(paint_dc_);
  LastMessages() = messages_;
  // The widgets go first (the controls' widgets are its children); the
  // control objects only hold pointers to them.
  widget_.reset();
  controls_.clear();
  if (font_ != nullptr) DeleteObject(font_);
}

QWidget* DialogWindow::widget() const { return widget_.get(); }

PixelSurface DialogWindow::surface() {
  PixelSurface result;
  result.pixels = pixels_.empty() ? nullptr : pixels_.data();
  result.width = surface_width_;
  result.height = surface_height_;
  result.stride = surface_width_;
  return result;
}

void DialogWindow::PlaceWindow(const DialogTemplate& dialog_template) {
  QScreen* screen = owner_ != nullptr ? owner_->widget()->screen()
                                      : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect area = screen->availableGeometry();
  QSize size = widget_->size();
  QPoint position;
  if (dialog_template.style & DS_CENTER) {
    position = QPoint(area.x() + (area.width() - size.width()) / 2,
                      area.y() + (area.height() - size.height()) / 2);
    // Never above or left of the work area, so the caption stays reachable.
    position.setX(std::max(position.x(), area.x()));
    position.setY(std::max(position.y(), area.y()));
  } else {
    position = screen->geometry().topLeft() +
               QPoint(units_.X(dialog_template.x), units_.Y(dialog_template.y));
  }
  widget_->move(position);
}

void DialogWindow::CreateControls(const DialogTemplate& dialog_template) {
  QWidget* previous = nullptr;
  for (const DialogItemTemplate& item : dialog_template.items) {
    std::unique_ptr<ControlWindow> control =
        CreateControlWindow(this, item, widget_.get());
    QWidget* widget = control->widget();
    control_of_widget_[widget] = control.get();
    widget->installEventFilter(widget_.get());
    for (QObject* target : control->KeyTargets()) {
      control_of_widget_[target] = control.get();
      target->installEventFilter(widget_.get());
    }
    if (item.control_class == ControlClass::kButton &&
        (item.style & 0x0F) == BS_DEFPUSHBUTTON && default_button_ == nullptr)
      default_button_ = control.get();
    // Template order is the tab order.
    if (widget->focusPolicy() != Qt::NoFocus) {
      if (previous != nullptr) QWidget::setTabOrder(previous, widget);
      previous = widget;
    }
    controls_.push_back(std::move(control));
  }
}

INT_PTR DialogWindow::Run() {
  if (has_font_) Dispatch(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  CreateControls(template_);

  // The first control that Tab would reach gets the focus when the
  // procedure returns TRUE from WM_INITDIALOG.
  ControlWindow* first = nullptr;
  for (const auto& control : controls_) {
    DWORD style = control->style();
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) &&
        !(style & WS_DISABLED)) {
      first = control.get();
      break;
    }
  }
  INT_PTR set_focus = Dispatch(
      WM_INITDIALOG,
      reinterpret_cast<WPARAM>(first != nullptr ? first->handle() : nullptr),
      param_);
  if (set_focus && first != nullptr && !ended_)
    first->widget()->setFocus(Qt::TabFocusReason);

  if (!ended_) Dispatch(WM_SHOWWINDOW, TRUE, 0);
  if (!ended_) {
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
    // A window that appears is painted whole, background first.
    Invalidate(nullptr, true);
    ReportSize();

    QEventLoop loop;
    loop_ = &loop;
    std::function<void(HWND)> hook = std::move(NextHook());
    NextHook() = nullptr;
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

bool DialogWindow::Minimized() const { return widget_->isMinimized(); }

RECT DialogWindow::ClientRect() const {
  if (Minimized()) return {0, 0, 0, 0};
  return {0, 0, surface_width_, surface_height_};
}

Window* DialogWindow::Control(int id) const {
  for (const auto& control : controls_)
    if (control->id() == id) return control.get();
  return nullptr;
}

void DialogWindow::End(INT_PTR result) {
  result_ = result;
  ended_ = true;
  if (loop_ != nullptr) loop_->exit();
}

INT_PTR DialogWindow::Dispatch(UINT message, WPARAM wparam, LPARAM lparam) {
  if (tearing_down_) return 0;
  messages_.push_back({message, wparam, lparam});
  if (Tracing()) Trace(message, wparam, lparam);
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

bool DialogWindow::FilterKey(QObject* target, QKeyEvent* event) {
  if (ended_) return false;
  auto found = control_of_widget_.find(target);
  ControlWindow* control =
      found == control_of_widget_.end() ? nullptr : found->second;
  if (control != nullptr && control->IsPopup(target))
    return control->Key(target, event);

  Qt::KeyboardModifiers modifiers =
      event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
  int key = event->key();
  if (key == Qt::Key_F4 && modifiers == Qt::AltModifier) {
    CloseRequested();
    return true;
  }
  bool plain =
      !(modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
  if (key == Qt::Key_Escape && plain) {
    Notify(IDCANCEL, BN_CLICKED, Control(IDCANCEL));
    return true;
  }
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain) {
    // A focused push button is the default one while it has the focus.
    if (control != nullptr && control->IsPushButton()) {
      control->Click();
      return true;
    }
    int id = default_button_ != nullptr ? default_button_->id() : IDOK;
    Notify(id, BN_CLICKED, Control(id));
    return true;
  }
  return control != nullptr && control->Key(target, event);
}

void DialogWindow::ResizeSurface(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height,
                               PixelOf(GetSystemColor(COLOR_BTNFACE)));
  int keep_width = std::min(width, surface_width_);
  int keep_height = std::min(height, surface_height_);
  for (int y = 0; y < keep_height; y++)
    std::copy_n(pixels_.begin() + static_cast<ptrdiff_t>(y) * surface_width_,
                keep_width, pixels.begin() + static_cast<ptrdiff_t>(y) * width);
  int old_width = surface_width_, old_height = surface_height_;
  pixels_ = std::move(pixels);
  surface_width_ = width;
  surface_height_ = height;
  // What the window grew by needs painting, as on the platform; a window
  // that shrank keeps its pixels.
  if (width > old_width) AddUpdate({old_width, 0, width, height}, true);
  if (height > old_height) AddUpdate({0, old_height, width, height}, true);
}

void DialogWindow::AddUpdate(const RECT& rect, bool erase) {
  if (IsEmpty(rect)) return;
  update_ = has_update_ ? Union(update_, rect) : rect;
  has_update_ = true;
  update_erase_ = update_erase_ || erase;
  widget_->update();
}

void DialogWindow::Invalidate(const RECT* rect, bool erase) {
  // The surface keeps its size while the window is minimised, so what is
  // invalidated then is painted after the restore.
  RECT client = {0, 0, surface_width_, surface_height_};
  AddUpdate(rect != nullptr ? Intersect(*rect, client) : client, erase);
}

void DialogWindow::FillSurface(const RECT& rect, uint32_t pixel) {
  RECT area = Intersect(rect, {0, 0, surface_width_, surface_height_});
  for (LONG y = area.top; y < area.bottom; y++)
    std::fill_n(pixels_.begin() + static_cast<ptrdiff_t>(y) * surface_width_ +
                    area.left,
                area.right - area.left, pixel);
}

HDC DialogWindow::BeginPaint(PAINTSTRUCT* paint) {
  *paint = PAINTSTRUCT();
  RECT rect = has_update_ ? update_ : RECT{0, 0, 0, 0};
  bool erase = has_update_ && update_erase_;
  has_update_ = false;
  update_ = {0, 0, 0, 0};
  update_erase_ = false;
  if (paint_dc_ != nullptr) DeleteSurfaceDC(paint_dc_);
  paint_dc_ = CreateSurfaceDC(surface());
  // The procedure may erase the background itself; otherwise the dialog's
  // default handling fills it with the dialog colour.
  if (erase && !Dispatch(WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint_dc_), 0))
    FillSurface(rect, PixelOf(GetSystemColor(COLOR_BTNFACE)));
  paint->hdc = paint_dc_;
  paint->rcPaint = rect;
  // The background has been erased by now, so nothing is left for the
  // caller to erase.
  paint->fErase = FALSE;
  return paint_dc_;
}

BOOL DialogWindow::EndPaint(const PAINTSTRUCT* paint) {
  if (paint_dc_ != nullptr && paint->hdc == paint_dc_) {
    DeleteSurfaceDC(paint_dc_);
    paint_dc_ = nullptr;
  }
  return TRUE;
}

void DialogWindow::PaintEvent() {
  // A size change not yet reported reaches the procedure before the paint,
  // as WM_SIZE always precedes the WM_PAINT of the new size.
  ReportSize();
  if (!ended_ && has_update_ && !Minimized()) {
    Dispatch(WM_PAINT, 0, 0);
    // A procedure that does not paint still validates, or it would be
    // asked again and again.
    if (has_update_) {
      PAINTSTRUCT paint;
      BeginPaint(&paint);
      EndPaint(&paint);
    }
  }
  QPainter painter(widget_.get());
  QImage image(reinterpret_cast<const uchar*>(pixels_.data()), surface_width_,
               surface_height_, 4 * surface_width_, QImage::Format_RGB32);
  painter.drawImage(QPoint(0, 0), image);
}

void DialogWindow::Resized() {
  if (Minimized()) return;
  QSize size = widget_->size();
  if (size.width() != surface_width_ || size.height() != surface_height_) {
    ResizeSurface(size.width(), size.height());
    awaiting_resize_ = false;
  }
  SizeChanged();
}

void DialogWindow::StateChanged(Qt::WindowStates old_state) {
  // A restored window is repainted whole.
  if ((old_state & Qt::WindowMinimized) && !Minimized())
    Invalidate(nullptr, true);
  // Minimised, the window has no size to wait for.
  if (Minimized()) awaiting_resize_ = false;
  // Qt reports a maximise, and its undoing, as a state change and a resize
  // that can come loop passes apart, in either order. The platform sends one
  // WM_SIZE with the new kind and the new size, so a state change that
  // comes first waits for its resize: the size still is the one last
  // reported.
  const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
  bool was_large = (old_state & large) != 0;
  bool is_large = (widget_->windowState() & large) != 0;
  if (!Minimized() && !(old_state & Qt::WindowMinimized) &&
      was_large != is_large && size_reported_ &&
      surface_width_ == reported_width_ &&
      surface_height_ == reported_height_) {
    awaiting_resize_ = true;
    // A window manager that refuses the new size sends no resize at all;
    // the change of kind is reported on its own then.
    QTimer::singleShot(kResizeWait, widget_.get(), [this] {
      if (!awaiting_resize_) return;
      awaiting_resize_ = false;
      ReportSize();
    });
  }
  SizeChanged();
}

// Reported from the loop, so that a state change and a resize that Qt
// delivers together make one WM_SIZE.
void DialogWindow::SizeChanged() {
  if (size_report_posted_) return;
  size_report_posted_ = true;
  QMetaObject::invokeMethod(
      widget_.get(),
      [this] {
        size_report_posted_ = false;
        ReportSize();
      },
      Qt::QueuedConnection);
}

void DialogWindow::ReportSize() {
  if (ended_ || tearing_down_ || awaiting_resize_) return;
  WPARAM kind = SIZE_RESTORED;
  int width = surface_width_, height = surface_height_;
  if (Minimized()) {
    kind = SIZE_MINIMIZED;
    width = 0;
    height = 0;
  } else if (widget_->windowState() &
             (Qt::WindowMaximized | Qt::WindowFullScreen)) {
    kind = SIZE_MAXIMIZED;
  }
  if (size_reported_ && kind == reported_kind_ && width == reported_width_ &&
      height == reported_height_)
    return;
  size_reported_ = true;
  reported_kind_ = kind;
  reported_width_ = width;
  reported_height_ = height;
  Dispatch(WM_SIZE, kind, MAKELPARAM(width, height));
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

namespace testing {

void StartToolkit() { qt::EnsureApplication(); }

QWidget* WidgetOf(HWND window) {
  Window* found = WindowFromHandle(window);
  if (auto* dialog = dynamic_cast<qt::DialogWindow*>(found))
    return dialog->widget();
  if (auto* control = dynamic_cast<qt::ControlWindow*>(found))
    return control->widget();
  return nullptr;
}

PixelSurface DialogSurface(HWND dialog) {
  auto* found = dynamic_cast<qt::DialogWindow*>(WindowFromHandle(dialog));
  return found != nullptr ? found->surface() : PixelSurface();
}

std::vector<MessageRecord> DialogMessages(HWND dialog) {
  auto* found = dynamic_cast<qt::DialogWindow*>(WindowFromHandle(dialog));
  return found != nullptr ? found->messages() : std::vector<MessageRecord>();
}

std::vector<MessageRecord> LastDialogMessages() { return qt::LastMessages(); }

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
  if (!ParseDialogTemplate(static_cast<const unsigned char*>(data), size,
                           &dialog_template))
    return -1;
  return RunModalDialog(dialog_template, owner_window, procedure, param);
}

}  // namespace testing
}  // namespace glyphmere
