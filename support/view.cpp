// The glyph view driven the way a user drives it: the client area resized,
// the source list by keyboard, "Bold", "<" and ">" by clicks and the size
// typed into the size box, so that the program's own handlers ask for every
// repaint. Nothing here invalidates or paints by itself: a program that
// forgets to repaint or to erase leaves its stale pixels in the view.
#include <dlgs.h>

#include "Glyphmere.h"
#include "support/support.h"

namespace support {

namespace testing = glyphmere::testing;

namespace {

bool ClientIs(HWND dialog, int width, int height) {
  RECT client;
  GetClientRect(dialog, &client);
  return client.right == width && client.bottom == height;
}

// Settles after the client area has the size: the toolkit can report the
// new rectangle before the program has had its WM_SIZE, and a resize back
// that comes first would leave it none.
bool ResizeAndWait(HWND dialog, int width, int height) {
  if (!testing::ResizeClient(dialog, width, height)) return false;
  bool reached =
      testing::WaitUntil([&] { return ClientIs(dialog, width, height); });
  Settle();
  return reached;
}

// Clicks "<" or ">" until the current character is `character`, stopping
// when a click does not move it (a program whose step stops early shows
// what it stopped at).
void StepTo(HWND dialog, int character) {
  while (ich != character) {
    int before = ich;
    testing::Click(GetDlgItem(dialog, ich < character ? psh2 : psh1));
    if (ich == before) break;
  }
}

}  // namespace

bool ResizeView(HWND dialog, int width, int height) {
  // A client area that keeps its size gets no WM_SIZE, and the size box
  // would keep a typed size: a step away first has the program refit.
  if (ClientIs(dialog, width, height) &&
      !ResizeAndWait(dialog, width + 1, height))
    return false;
  return ResizeAndWait(dialog, width, height);
}

void ApplyState(HWND dialog, const ViewState& state) {
  HWND source = GetDlgItem(dialog, cmb1);
  if (SendMessageW(source, CB_GETCURSEL, 0, 0) != state.source) {
    testing::PressKey(source, VK_HOME);
    for (int i = 0; i < state.source; i++) testing::PressKey(source, VK_DOWN);
  }
  bool bold = IsDlgButtonChecked(dialog, chx1) == BST_CHECKED;
  if (bold != state.bold) testing::Click(GetDlgItem(dialog, chx1));
  StepTo(dialog, state.character);
  // What typing does to the box: its text changes and EN_CHANGE follows.
  if (state.typed_size)
    SetDlgItemInt(dialog, edt1, static_cast<UINT>(state.size), TRUE);
  Settle();
}

bool ShowView(HWND dialog, int width, int height, const ViewState& state) {
  if (!ResizeView(dialog, width, height)) return false;
  ApplyState(dialog, state);
  return true;
}

}  // namespace support
