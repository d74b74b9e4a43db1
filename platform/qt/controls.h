// The dialog's controls on the toolkit: each template item is one real
// widget (push button, check box, edit box, drop-down list, label) behind
// the Win32 face of a window. A control reaches its dialog only through
// ControlHost: notifications, the dialog font and the dialog units.
#ifndef GLYPHMERE_PLATFORM_QT_CONTROLS_H
#define GLYPHMERE_PLATFORM_QT_CONTROLS_H

#include <windows.h>

#include <memory>
#include <vector>

#include "dialog_template.h"
#include "driver.h"

class QKeyEvent;
class QObject;
class QWidget;

namespace glyphmere::qt {

// What a control needs of the dialog that holds it.
class ControlHost {
 public:
  // The dialog the control belongs to.
  virtual Dialog* HostDialog() = 0;
  // WM_COMMAND with the control's identifier and a notification code.
  virtual void Notify(int id, UINT code, const Window* control) = 0;
  // The dialog font, which every control is given (WM_GETFONT).
  virtual HFONT DialogFont() const = 0;
  // The dialog's base units, which place the control.
  virtual const DialogUnits& Units() const = 0;

 protected:
  ~ControlHost() = default;
};

// The widget of a control and the Win32 face of it.
class ControlWindow : public Window {
 public:
  ControlWindow(ControlHost* host, const DialogItemTemplate& item,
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
  // before the toolkit sees it; true when it was handled.
  virtual bool Key(QObject* target, QKeyEvent* event);
  // Whether `target` is the control's drop-down list, whose keys are the
  // list's own (Enter and Escape close it instead of ending the dialog).
  virtual bool IsPopup(const QObject* target) const;
  // Widgets other than widget() whose keys reach the control.
  virtual std::vector<QObject*> KeyTargets() const { return {}; }
  // Where the user's keys go: the control, or its list while dropped down.
  virtual QWidget* KeyWidget() const { return widget_; }

  // Edit boxes: the caret and selection, from `start` to `end` (characters,
  // -1 for the end of the text). False for other controls.
  virtual bool SelectText(int start, int end);
  // Drop-down lists: the list opened or closed, and whether it is open.
  virtual bool ShowDropDown(bool show);
  virtual bool IsDroppedDown() const { return false; }

 protected:
  // Messages of the control's class; false for the ones it does not know.
  virtual bool ClassMessage(UINT message, WPARAM wparam, LPARAM lparam,
                            LRESULT* result);
  ControlHost* host() const { return host_; }

 private:
  ControlHost* host_;
  QWidget* widget_;
  DWORD style_;
};

// The control of a template item, its widget made a child of `parent` and
// placed at the item's rectangle.
std::unique_ptr<ControlWindow> CreateControlWindow(
    ControlHost* host, const DialogItemTemplate& item, QWidget* parent);

}  // namespace glyphmere::qt

#endif  // GLYPHMERE_PLATFORM_QT_CONTROLS_H
