// The dialog trace: with GLYPHMERE_TRACE_DIALOG set, every message to a
// dialog procedure is written to standard error, one line each, for
// following a dialog on a real display.
#ifndef GLYPHMERE_PLATFORM_QT_TRACE_H
#define GLYPHMERE_PLATFORM_QT_TRACE_H

#include <windows.h>

namespace glyphmere::qt {

// Writes the line of a message when the trace is on.
void TraceMessage(UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace glyphmere::qt

#endif  // GLYPHMERE_PLATFORM_QT_TRACE_H
