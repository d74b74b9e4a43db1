// The toolkit's application object, made from the command line main()
// kept (the toolkit holds on to argc and argv for as long as it runs).
#include "application.h"

#include <QApplication>

#include "kernel.h"

namespace glyphmere::qt {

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

}  // namespace glyphmere::qt
