// WM_SIZE of a dialog: the client area follows the window, and each change
// of size or kind (restored, minimised, maximised) is reported once, with
// the kind and the size together. Minimised, the client area is empty and
// reported as 0 x 0 while the surface keeps its pixels for the restore.
#include <QTimer>

#include "dialog_window.h"

namespace glyphmere::qt {
namespace {

// How long a maximise or its undoing waits for the window manager's resize
// before its WM_SIZE goes out without one, in milliseconds.
constexpr int kResizeWait = 500;

}  // namespace

bool DialogWindow::Minimized() const { return widget_->isMinimized(); }

RECT DialogWindow::ClientRect() const {
  if (Minimized()) return {0, 0, 0, 0};
  return {0, 0, surface_width_, surface_height_};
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
