// Runs the program's real dialog headless on a set of six faces, so that a
// test or benchmark can set the controls, have the view repainted and read
// the pixels the painter drew.
#ifndef GLYPHMERE_TESTS_PAINTING_VIEW_HARNESS_H
#define GLYPHMERE_TESTS_PAINTING_VIEW_HARNESS_H

#include <windows.h>

#include <functional>
#include <string>

#include "expected_view.h"
#include "faces.h"

namespace harness {

// The six font files of the demo set (Debian's Liberation Sans, Culmus
// Miriam and DejaVu Sans as Win, Ros and Wine), indexed [source][bold].
extern const char* const kDemoFonts[3][2];

// What the user chose: the controls' contents and the current character.
struct ViewState {
  int source = 0;
  bool bold = false;
  int character = 0;  // index into the character list
  bool typed_size = false;
  int size = 0;  // written to the size box when typed_size
};

// Runs the dialog; inside its modal loop `body` gets the dialog's handle.
void WithDialog(const std::function<void(HWND dialog)>& body);

// Gives the dialog a client area of width x height (the size box then holds
// the fitted size), applies `state` and repaints at once.
void Show(HWND dialog, int width, int height, const ViewState& state);
// Applies `state` to the controls (and the character index) without a
// repaint.
void SetControls(HWND dialog, const ViewState& state);
// Applies `state` to the controls and repaints at once.
void Apply(HWND dialog, const ViewState& state);
// Asks for a repaint and has it done before returning.
void RepaintNow(HWND dialog);
// The dialog's pixel surface as an image.
expected::Image Capture(HWND dialog);

}  // namespace harness

#endif  // GLYPHMERE_TESTS_PAINTING_VIEW_HARNESS_H
