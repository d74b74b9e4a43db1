// The dialog manager on Qt Widgets: a dialog is a plain top-level QWidget
// that shows its own 32-bit pixel surface, and each template item is one
// real Qt control placed at its template rectangle (no layouts). The Win32
// behaviour the toolkit does not have (messages to the dialog procedure,
// update regions, the dialog keyboard, WM_SIZE on minimise) is made here.
#ifndef GLYPHMERE_PLATFORM_QT_DIALOG_WINDOW_H
#define GLYPHMERE_PLATFORM_QT_DIALOG_WINDOW_H

#include <windows.h>

#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dialog_template.h"
#include "dialog_testing.h"
#include "gdi_surface.h"
#include "driver.h"

class QComboBox;
class QEventLoop;
class QKeyEvent;

namespace glyphmere::qt {

class DialogWindow;

// The widget of a control and the Win32 face of it.
class ControlWindow : public Window {
 public:
  ControlWindow(DialogWindow* dialog, const DialogItemTemplate& item,
                QWidget* widget);
  ~ControlWindow() override;

  QWidget* widget() const { return widget_; }
  DWORD style() const { return style_; }

  RECT ClientRect() const override;
  void Invalidate(const RECT* rect, bool erase) override;
  LRESULT Send(UINT message, WPARAM wparam, LPARAM lparam) override;

  // Enter on a focused push button clicks it.
  virtual bool IsPushButton() const { return false; }
  virtual void Click() {}
  // A key for this control (or, with IsPopup, for its drop-down list)
  // before Qt sees it; true when it was handled.
  virtual bool Key(QObject* target, QKeyEvent* event) {
    (void)target;
    (void)event;
    return false;
  }
  // Whether `target` is the control's drop-down list, whose keys are the
  // list's own (Enter and Escape close it instead of ending the dialog).
  virtual bool IsPopup(const QObject* target) const {
    (void)target;
    return false;
  }
  // Widgets other than widget() whose keys reach the control.
  virtual std::vector<QObject*> KeyTargets() const { return {}; }

 protected:
  // Messages of the control's class; false for the ones it does not know.
  virtual bool ClassMessage(UINT message, WPARAM wparam, LPARAM lparam,
                            LRESULT* result);
  DialogWindow* owner() const { return owner_; }

 private:
  DialogWindow* owner_;
  QWidget* widget_;
  DWORD style_;
};

class DialogWidget;

class DialogWindow : public Dialog {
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

  // A message to the dialog procedure, logged; its BOOL result.
  INT_PTR Dispatch(UINT message, WPARAM wparam, LPARAM lparam);
  // WM_COMMAND from a control (or the keyboard, with no control).
  void Notify(int id, UINT code, const Window* control);

  // From the top-level widget.
  void PaintEvent();
  void Resized();
  void StateChanged(Qt::WindowStates old_state);
  void CloseRequested();
  bool FilterKey(QObject* target, QKeyEvent* event);

  QWidget* widget() const;
  HFONT font() const { return font_; }
  const QFont& qfont() const { return qfont_; }
  const DialogUnits& units() const { return units_; }
  bool ended() const { return ended_; }
  PixelSurface surface();
  const std::vector<testing::MessageRecord>& messages() const {
    return messages_;
  }

 private:
  void CreateControls(const DialogTemplate& dialog_template);
  void PlaceWindow(const DialogTemplate& dialog_template);
  void ResizeSurface(int width, int height);
  void AddUpdate(const RECT& rect, bool erase);
  void SizeChanged();
  void ReportSize();
  void FillSurface(const RECT& rect, uint32_t pixel);
  bool Minimized() const;

  DialogTemplate template_;
  DLGPROC procedure_;
  LPARAM param_;
  DialogWindow* owner_;
  std::unique_ptr<DialogWidget> widget_;
  std::vector<std::unique_ptr<ControlWindow>> controls_;
  std::unordered_map<const QObject*, ControlWindow*> control_of_widget_;
  ControlWindow* default_button_ = nullptr;

  QFont qfont_;
  HFONT font_ = nullptr;
  DialogUnits units_;
  bool has_font_ = false;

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

  std::vector<testing::MessageRecord> messages_;
  bool ended_ = false;
  bool tearing_down_ = false;
  INT_PTR result_ = 0;
  QEventLoop* loop_ = nullptr;
};

// Creates the application object if there is none.
void EnsureApplication();

// The control of a template item, its widget made a child of `parent`.
std::unique_ptr<ControlWindow> CreateControlWindow(
    DialogWindow* dialog, const DialogItemTemplate& item, QWidget* parent);

inline QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string FromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<size_t>(text.size()));
}

// COLORREF (0x00BBGGRR) to a surface pixel (0x00RRGGBB).
inline uint32_t PixelOf(COLORREF color) {
  return (static_cast<uint32_t>(GetRValue(color)) << 16) |
         (static_cast<uint32_t>(GetGValue(color)) << 8) |
         static_cast<uint32_t>(GetBValue(color));
}

}  // namespace glyphmere::qt

#endif  // GLYPHMERE_PLATFORM_QT_DIALOG_WINDOW_H
