// The dialog keyboard, ahead of the controls: Escape is IDCANCEL, Enter
// clicks a focused push button or else is IDOK, Alt+F4 is WM_CLOSE. Tab
// follows the template order, set when the controls are made.
#include <QKeyEvent>

#include "dialog_window.h"

namespace glyphmere::qt {

bool DialogWindow::FilterKey(QObject* target, QKeyEvent* event) {
  if (ended_) return false;
  ControlWindow* control = ControlOf(target);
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
    // Our templates name no default push button: Enter is IDOK.
    Notify(IDOK, BN_CLICKED, Control(IDOK));
    return true;
  }
  return control != nullptr && control->Key(target, event);
}

}  // namespace glyphmere::qt
