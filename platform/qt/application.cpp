// The toolkit's application object, made from the command line main()
// kept (the toolkit holds on to argc and argv for as long as it runs).
#include "application.h"

#include <QApplication>
#include <QtGlobal>

#include "kernel.h"

namespace glyphmere::qt {

namespace {

bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

void EnsureApplication(bool headless) {
  if (QCoreApplication::instance() == nullptr) {
    if (headless && !HasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept for the life of the process, as the toolkit expects.
    static QApplication* application =
        new QApplication(ProcessArgc(), ProcessArgv());
    (void)application;
  }
  // The modal loop ends dialogs, not the last window closing.
  QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace glyphmere::qt
