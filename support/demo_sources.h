// The demo fonts as the comparison sheet's six sources, for the tests and
// benchmarks that run the sheet's stages on them (they link the sheet's
// library as well as this folder's).
#ifndef GLYPHMERE_SUPPORT_DEMO_SOURCES_H
#define GLYPHMERE_SUPPORT_DEMO_SOURCES_H

#include "sheet/fonts/sources.h"
#include "support/support.h"

namespace support {

inline sheet::Sources DemoSources() {
  sheet::Sources sources = sheet::FontSetSources();
  for (int s = 0; s < 3; s++)
    for (int b = 0; b < 2; b++)
      sources.list[s].face[b].path = DemoFonts().files[s][b];
  return sources;
}

}  // namespace support

#endif  // GLYPHMERE_SUPPORT_DEMO_SOURCES_H
