// The dialog manager's testing interface: the widgets behind window handles,
// a dialog's pixel surface, the messages its procedure received, and a hook
// that runs test code inside the modal loop. For the tests only.
#ifndef GLYPHMERE_PLATFORM_QT_DIALOG_TESTING_H
#define GLYPHMERE_PLATFORM_QT_DIALOG_TESTING_H

#include <windows.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "../testing/layer_testing.h"

class QWidget;

namespace glyphmere::testing {

// The top-level widget of a dialog, or the widget of a control; null for a
// handle that is not a live window.
QWidget* WidgetOf(HWND window);

}  // namespace glyphmere::testing

#endif  // GLYPHMERE_PLATFORM_QT_DIALOG_TESTING_H
