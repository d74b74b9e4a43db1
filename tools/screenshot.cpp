// screenshot: the dialog as the Linux program shows it, controls and view,
// run headless on the demo fonts and saved as a PNG (the picture in the
// README).
//
//   QT_QPA_PLATFORM=offscreen screenshot OUTPUT.png [CHARACTER_INDEX [SOURCE]]
#include <cstdio>
#include <cstdlib>

#include "Glyphmere.h"
#include "support/support.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: screenshot OUTPUT.png [CHARACTER_INDEX [SOURCE]]\n");
    return 2;
  }
  support::ViewState state;
  if (argc > 2) state.character = std::atoi(argv[2]);
  if (argc > 3) state.source = std::atoi(argv[3]);
  if (!support::OpenFaces(support::DemoFonts())) {
    std::fprintf(stderr, "cannot open the demo fonts\n");
    return 1;
  }
  if (state.character < 0 || state.character >= cchText || state.source < 0 ||
      state.source > 2) {
    std::fprintf(stderr, "no character %d or source %d\n", state.character,
                 state.source);
    support::CloseFaces();
    return 2;
  }
  bool saved = false;
  support::WithProgramDialog([&](HWND dialog) {
    // The client area the dialog opens with on the DejaVu dialog font.
    if (support::ShowView(dialog, 438, 490, state))
      saved =
          support::WritePng(argv[1], glyphmere::testing::CaptureWindow(dialog));
  });
  support::CloseFaces();
  if (!saved) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
