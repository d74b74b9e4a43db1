// The dialog trace on standard error ("dialog WM_SIZE 0 438x490", ...):
// the X suite follows the real program through it, so its lines keep their
// shape.
#include "trace.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <string>

#include "convert.h"
#include "driver.h"

namespace glyphmere::qt {
namespace {

bool Tracing() {
  // The environment is read once, on the first call, so changing the variable later in the process
  // has no effect. A variable set to an empty value still counts as set.
  static const bool tracing =
      qEnvironmentVariableIsSet("GLYPHMERE_TRACE_DIALOG");
  return tracing;
}

const char* MessageName(UINT message) {
  switch (message) {
    case WM_SIZE:
      return "WM_SIZE";
    case WM_PAINT:
      return "WM_PAINT";
    case WM_CLOSE:
      return "WM_CLOSE";
    case WM_ERASEBKGND:
      return "WM_ERASEBKGND";
    case WM_SHOWWINDOW:
      return "WM_SHOWWINDOW";
    case WM_SETFONT:
      return "WM_SETFONT";
    case WM_GETFONT:
      return "WM_GETFONT";
    case WM_INITDIALOG:
      return "WM_INITDIALOG";
    case WM_COMMAND:
      return "WM_COMMAND";
    default:
      // Unlisted messages share this word; the hexadecimal number TraceMessage adds tells them
      // apart.
      return "message";
  }
}

}  // namespace

void TraceMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (!Tracing()) return;
  std::string line = std::string("dialog ") + MessageName(message);
  // The longest form, two 64-bit values in hexadecimal, takes 50 bytes with its terminator.
  char numbers[96];
  // The size is packed in lparam, width in the low word: 0x01EA01B6 prints as 438x490.
  if (message == WM_SIZE) {
    std::snprintf(numbers, sizeof numbers, " %u %dx%d",
                  static_cast<unsigned>(wparam), LOWORD(lparam),
                  HIWORD(lparam));
  } else if (message == WM_COMMAND) {
    // A wparam of 0x03000064 prints as id=100 code=0x300.
    std::snprintf(numbers, sizeof numbers, " id=%u code=0x%x", LOWORD(wparam),
                  HIWORD(wparam));
  } else {
    std::snprintf(numbers, sizeof numbers, " 0x%04x 0x%llx 0x%llx", message,
                  static_cast<unsigned long long>(wparam),
                  static_cast<unsigned long long>(lparam));
  }
  line += numbers;
  // A changed edit box: its new text, as UTF-8.
  if (message == WM_COMMAND && HIWORD(wparam) == EN_CHANGE) {
    // For a control's notification lparam holds its handle. The text has no length limit, so it
    // joins the string, not the fixed buffer.
    Window* control = WindowFromHandle(reinterpret_cast<HWND>(lparam));
    if (control != nullptr)
      line += " text=" + ToQString(control->Text()).toStdString();
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace glyphmere::qt
