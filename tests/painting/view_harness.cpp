/*
 * Drives the dialog from inside its own modal loop and reads back what was painted. WithDialog
 * hands a callback the window handle; within it, Show or Apply sets the controls and the global
 * character index `ich`, forces a repaint, and Capture then copies the surface. SetControls alone
 * leaves the old pixels in place until RepaintNow runs.
 */
#include "view_harness.h"

#include <dlgs.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QWidget>

#include "Glyphmere.h"
#include "dialog/dialog.h"
#include "dialog_testing.h"

namespace harness {

const char* const kDemoFonts[3][2] = {
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
     "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"},
    {"/usr/share/fonts/truetype/culmus/MiriamCLM-Book.ttf",
     "/usr/share/fonts/truetype/culmus/MiriamCLM-Bold.ttf"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
     "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}};

static int module;

void WithDialog(const std::function<void(HWND dialog)>& body) {
  // Must be registered before DialogBoxParamW, which blocks until the EndDialog call in this
  // callback ends the modal loop.
  glyphmere::testing::RunInNextDialog([&](HWND dialog) {
    body(dialog);
    EndDialog(dialog, IDCANCEL);
  });
  DialogBoxParamW(reinterpret_cast<HINSTANCE>(&module), MAKEINTRESOURCEW(1),
                  nullptr, DialogProc, 0);
}

void RepaintNow(HWND dialog) {
  InvalidateRect(dialog, nullptr, TRUE);
  QWidget* window = glyphmere::testing::WidgetOf(dialog);
  QCoreApplication::processEvents();
  // Unlike update(), repaint() paints before it returns, so a Capture that follows sees the new
  // view.
  window->repaint();
}

void SetControls(HWND dialog, const ViewState& state) {
  // `character` must be a valid index into szText, as it is used unchecked here.
  ich = state.character;
  WCHAR shown[2] = {szText[ich], 0};
  SetDlgItemTextW(dialog, edt2, shown);
  SendDlgItemMessageW(dialog, cmb1, CB_SETCURSEL, WPARAM(state.source), 0);
  auto* bold = static_cast<QAbstractButton*>(
      glyphmere::testing::WidgetOf(GetDlgItem(dialog, chx1)));
  bold->setChecked(state.bold);
  if (state.typed_size) SetDlgItemInt(dialog, edt1, UINT(state.size), TRUE);
}

void Apply(HWND dialog, const ViewState& state) {
  SetControls(dialog, state);
  RepaintNow(dialog);
}

void Show(HWND dialog, int width, int height, const ViewState& state) {
  QWidget* window = glyphmere::testing::WidgetOf(dialog);
  window->resize(width, height);
  // Let every pending show and resize arrive (each one writes the fitted
  // size) before the state goes in.
  for (int i = 0; i < 100; i++) {
    QCoreApplication::processEvents();
    RECT client;
    GetClientRect(dialog, &client);
    if (client.right == width && client.bottom == height) break;
  }
  // One more round after the size matches, so that a late resize cannot overwrite a typed size.
  QCoreApplication::processEvents();
  Apply(dialog, state);
}

expected::Image Capture(HWND dialog) {
  glyphmere::PixelSurface surface = glyphmere::testing::DialogSurface(dialog);
  expected::Image image;
  image.width = surface.width;
  image.height = surface.height;
  // Rows are packed to `width` while the surface steps by `stride`. The mask drops the top byte,
  // so 0xFF0000FF compares equal to kBlue.
  image.pixels.resize(size_t(surface.width) * surface.height);
  for (int y = 0; y < surface.height; y++)
    for (int x = 0; x < surface.width; x++)
      image.pixels[size_t(y) * surface.width + x] =
          surface.pixels[size_t(y) * surface.stride + x] & 0xFFFFFF;
  return image;
}

}  // namespace harness
