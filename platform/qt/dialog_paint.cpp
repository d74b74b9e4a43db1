// Painting of a dialog: its pixel surface, the update region, BeginPaint and
// EndPaint. Only the update region makes a WM_PAINT (several invalidations
// make one); the toolkit's own repaints only present the surface again.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "convert.h"
#include "dialog_window.h"

namespace glyphmere::qt {
namespace {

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

PixelSurface DialogWindow::surface() {
  PixelSurface result;
  result.pixels = pixels_.empty() ? nullptr : pixels_.data();
  result.width = surface_width_;
  result.height = surface_height_;
  result.stride = surface_width_;
  return result;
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

}  // namespace glyphmere::qt
