// The toolkit's application object, which every window, font and text
// layout needs: made on first use and kept for the life of the process.
#ifndef GLYPHMERE_PLATFORM_QT_APPLICATION_H
#define GLYPHMERE_PLATFORM_QT_APPLICATION_H

namespace glyphmere::qt {

// Creates the application object if there is none. With `headless`, a
// process that has no display to show windows on (neither DISPLAY nor
// WAYLAND_DISPLAY, and no platform chosen with QT_QPA_PLATFORM) starts the
// toolkit on its offscreen platform instead of failing: text can be drawn on
// pixel surfaces there, as a batch program on a build server needs.
void EnsureApplication(bool headless = false);

}  // namespace glyphmere::qt

#endif  // GLYPHMERE_PLATFORM_QT_APPLICATION_H
