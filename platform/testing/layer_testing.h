// The Win32 subset's testing interface: counts of live graphics objects and
// switches that make object creation fail. For the tests and benchmarks
// only.
#ifndef GLYPHMERE_PLATFORM_TESTING_LAYER_TESTING_H
#define GLYPHMERE_PLATFORM_TESTING_LAYER_TESTING_H

#include <windows.h>

#include "../src/gdi_surface.h"

namespace glyphmere::testing {

// Graphics objects created and not yet deleted (pens, brushes other than
// stock ones, bitmaps, fonts, device contexts). Stock objects never count.
int LiveGdiObjects();

// Creation calls that tests can make fail.
enum class GdiFault { kCreatePen, kCreateCompatibleDC, kCreateDIBSection };
#ifdef GLYPHMERE_TESTING
// From now on, every such call fails until ClearGdiFaults(). The switches
// exist only in builds with the tests.
void FailGdiCreation(GdiFault fault);
void ClearGdiFaults();
#endif

}  // namespace glyphmere::testing

#endif  // GLYPHMERE_PLATFORM_TESTING_LAYER_TESTING_H
