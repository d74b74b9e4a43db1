// The services' own bookkeeping: how many graphics objects and windows are
// alive, and the switches that make graphics creation calls fail. The
// services keep it; the testing interface reads and sets it from the
// driver's side (platform/qt), so nothing here knows of the tests.
#ifndef GLYPHMERE_PLATFORM_COUNTERS_H
#define GLYPHMERE_PLATFORM_COUNTERS_H

namespace glyphmere {

// Graphics objects created and not yet deleted; stock objects never count
// (gdi_objects.cpp).
int LiveGdiObjectCount();

// Window handles alive, dialogs and controls (user.cpp).
int LiveWindowCount();

// The graphics creation calls that can be made to fail. All succeed until
// FailCreation switches one; it then fails until ClearCreationFaults.
enum class GdiCreation { kCreatePen, kCreateCompatibleDC, kCreateDIBSection };
constexpr int kGdiCreationCalls = 3;
void FailCreation(GdiCreation call);
void ClearCreationFaults();
bool CreationFails(GdiCreation call);

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_COUNTERS_H
