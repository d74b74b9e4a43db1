// The test procedure of the layer's dialog tests, which does the least a
// dialog procedure must, and the fixture those tests share.
#include "test_procedure.h"

namespace dialog_test {

Handler handler;

INT_PTR CALLBACK TestProc(HWND dialog, UINT message, WPARAM wparam,
                          LPARAM lparam) {
  if (handler) {
    INT_PTR result = handler(dialog, message, wparam, lparam);
    if (result != -1) return result;
  }
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(dialog, &paint);
      EndPaint(dialog, &paint);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)
        EndDialog(dialog, LOWORD(wparam));
      return TRUE;
  }
  return FALSE;
}

void LayerTest::TearDown() {
  handler = nullptr;
  glyphmere::testing::RunInNextDialog(nullptr);
  // Every window handle of the dialog is gone with it.
  EXPECT_EQ(glyphmere::testing::LiveWindows(), 0);
}

std::vector<MessageRecord> Messages(HWND dialog) {
  return glyphmere::testing::DialogMessages(dialog);
}

std::string Show(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

}  // namespace dialog_test
