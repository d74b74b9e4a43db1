// screenshot: the dialog as the Linux program shows it, run headless on the
// demo fonts and saved as a PNG (the picture in the README).
//
//   QT_QPA_PLATFORM=offscreen screenshot OUTPUT.png [CHARACTER_INDEX [SOURCE]]
#include <dlgs.h>

#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "dialog_testing.h"
#include "view_harness.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: screenshot OUTPUT.png [CHARACTER_INDEX [SOURCE]]\n");
    return 2;
  }
  harness::ViewState state;
  if (argc > 2) state.character = std::atoi(argv[2]);
  if (argc > 3) state.source = std::atoi(argv[3]);
  if (!test_faces::OpenFaces(harness::kDemoFonts)) {
    std::fprintf(stderr, "cannot open the demo fonts\n");
    return 1;
  }
  bool saved = false;
  harness::WithDialog([&](HWND dialog) {
    harness::Show(dialog, 438, 490, state);
    saved = glyphmere::testing::WidgetOf(dialog)->grab().save(argv[1], "PNG");
  });
  test_faces::CloseFaces();
  if (!saved) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
