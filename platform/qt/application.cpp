// The toolkit's application object, made from the command line main()
// kept (the toolkit holds on to argc and argv for as long as it runs).
#include "application.h"

#include <QApplication>
#include <QtGlobal>
#include <cstdio>

#include "kernel.h"

namespace glyphmere::qt {

namespace {

// Started headless, the process is a batch program whose standard error
// carries its own one-line messages; the toolkit's notes about the desktop
// it does not have (no runtime folder, no window manager) stay out of them.
// Critical and fatal messages still go through.
void QuietMessages(QtMsgType type, const QMessageLogContext& context,
                   const QString& message) {
  (void)context;
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

void EnsureApplication(bool headless) {
  if (QCoreApplication::instance() == nullptr) {
    if (headless && !HasDisplay()) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
      qInstallMessageHandler(QuietMessages);
    }
    // Kept for the life of the process, as the toolkit expects.
    static QApplication* application =
        new QApplication(ProcessArgc(), ProcessArgv());
    (void)application;
  }
  // The modal loop ends dialogs, not the last window closing.
  QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace glyphmere::qt
