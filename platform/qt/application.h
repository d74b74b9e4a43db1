// The toolkit's application object, which every window, font and text
// layout needs: made on first use and kept for the life of the process.
#ifndef GLYPHMERE_PLATFORM_QT_APPLICATION_H
#define GLYPHMERE_PLATFORM_QT_APPLICATION_H

namespace glyphmere::qt {

// Creates the application object if there is none.
void EnsureApplication();

}  // namespace glyphmere::qt

#endif  // GLYPHMERE_PLATFORM_QT_APPLICATION_H
