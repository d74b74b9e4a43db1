// The graphics half of the testing interface: the live object count and the
// creation fault switches, read and set on the services' counters. It needs
// no toolkit, and is a file of its own so that a program that only draws
// links no window code with it.
#include "counters.h"
#include "layer_testing.h"

namespace glyphmere::testing {

int LiveGdiObjects() { return LiveGdiObjectCount(); }

void FailGdiCreation(GdiFault fault) {
  switch (fault) {
    case GdiFault::kCreatePen:
      FailCreation(GdiCreation::kCreatePen);
      return;
    case GdiFault::kCreateCompatibleDC:
      FailCreation(GdiCreation::kCreateCompatibleDC);
      return;
    case GdiFault::kCreateDIBSection:
      FailCreation(GdiCreation::kCreateDIBSection);
      return;
  }
}

void ClearGdiFaults() { ClearCreationFaults(); }

}  // namespace glyphmere::testing
