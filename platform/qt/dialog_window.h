// A dialog on Qt Widgets: a top-level QWidget showing its own pixel surface,
// with one real Qt control per template item at its template rectangle.
// Its members live by concern in dialog_window, _paint, _size, _keyboard.
#ifndef GLYPHMERE_PLATFORM_QT_DIALOG_WINDOW_H
#define GLYPHMERE_PLATFORM_QT_DIALOG_WINDOW_H

#include <windows.h>

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "controls.h"
#include "dialog_template.h"
#include "driver.h"
#include "layer_testing.h"
#include "surface_dc.h"

class QEventLoop;
class QKeyEvent;

namespace glyphmere::qt {

class DialogWidget;

class DialogWindow : public Dialog, public ControlHost {
 public:
  DialogWindow(const DialogTemplate& dialog_template, DialogWindow* owner,
               DLGPROC procedure, LPARAM param);
  ~DialogWindow() override;

  // Sends the creation messages, shows the window and runs the modal loop
  // until EndDialog.
  INT_PTR Run();

  // Window
  bool SetText(const std::u16string& text) override;
  std::u16string Text() const override;
  RECT ClientRect() const override;
  void Invalidate(const RECT* rect, bool erase) override;
  LRESULT Send(UINT message, WPARAM wparam, LPARAM lparam) override;

  // Dialog
  Window* Control(int id) const override;
  void End(INT_PTR result) override;
  HDC BeginPaint(PAINTSTRUCT* paint) override;
  BOOL EndPaint(const PAINTSTRUCT* paint) override;

  // ControlHost
  Dialog* HostDialog() override { return this; }
  void Notify(int id, UINT code, const Window* control) override;
  HFONT DialogFont() const override { return font_; }
  const DialogUnits& Units() const override { return units_; }

  // A message to the dialog procedure (traced, and logged while a test
  // keeps a message log); its BOOL result.
  INT_PTR Dispatch(UINT message, WPARAM wparam, LPARAM lparam);

  // From the top-level widget.
  void PaintEvent();
  void Resized();
  void StateChanged(Qt::WindowStates old_state);
  void CloseRequested();
  bool FilterKey(QObject* target, QKeyEvent* event);

  QWidget* widget() const;
  bool ended() const { return ended_; }
  bool Minimized() const;
  PixelSurface surface();
  // The control of a widget (or of another object whose keys reach it).
  ControlWindow* ControlOf(const QObject* object) const;
  const std::vector<testing::MessageRecord>& messages() const {
    return messages_;
  }

 private:
  // dialog_window.cpp
  void CreateControls();
  void PlaceWindow();
  ControlWindow* FirstTabStop() const;

  // dialog_paint.cpp
  void ResizeSurface(int width, int height);
  void AddUpdate(const RECT& rect, bool erase);
  void FillSurface(const RECT& rect, uint32_t pixel);

  // dialog_size.cpp
  void SizeChanged();
  void ReportSize();

  DialogTemplate template_;
  DLGPROC procedure_;
  LPARAM param_;
  DialogWindow* owner_;
  std::unique_ptr<DialogWidget> widget_;
  std::vector<std::unique_ptr<ControlWindow>> controls_;
  std::unordered_map<const QObject*, ControlWindow*> control_of_object_;

  QFont qfont_;
  HFONT font_ = nullptr;
  DialogUnits units_;

  // The client area's pixels, 0x00RRGGBB, kept while minimised.
  std::vector<uint32_t> pixels_;
  int surface_width_ = 0;
  int surface_height_ = 0;
  // The update region, kept as its bounding rectangle, and whether the
  // next BeginPaint erases it.
  bool has_update_ = false;
  RECT update_ = {0, 0, 0, 0};
  bool update_erase_ = false;
  HDC paint_dc_ = nullptr;

  // The last WM_SIZE sent, and whether one is due.
  bool size_reported_ = false;
  WPARAM reported_kind_ = 0;
  int reported_width_ = 0;
  int reported_height_ = 0;
  bool size_report_posted_ = false;
  // A maximise (or its undoing) whose resize has not arrived yet.
  bool awaiting_resize_ = false;

  // What the procedure received while a message log was kept.
  std::vector<testing::MessageRecord> messages_;
  bool ended_ = false;
  bool tearing_down_ = false;
  INT_PTR result_ = 0;
  QEventLoop* loop_ = nullptr;
};

// The top-level window: hands its events to the dialog.
class DialogWidget : public QWidget {
 public:
  DialogWidget(DialogWindow* dialog, QWidget* parent, Qt::WindowFlags flags);
  DialogWindow* dialog() const { return dialog_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DialogWindow* dialog_;
};

// The dialog a widget belongs to (the top-level window or one of its
// controls), or null.
DialogWindow* DialogOfWidget(const QWidget* widget);

// The testing interface's hold on the dialogs (testing.cpp): whether a
// message log is kept, the hook of the next dialog, and the log of the
// dialog that ended last.
bool KeepingMessageLog();
std::function<void(HWND)> TakeNextDialogHook();
void KeepLastMessages(std::vector<testing::MessageRecord> messages);

}  // namespace glyphmere::qt

#endif  // GLYPHMERE_PLATFORM_QT_DIALOG_WINDOW_H
