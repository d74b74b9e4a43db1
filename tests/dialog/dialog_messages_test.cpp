// The layer's dialogs as windows: the comparison dialog's template made
// into a window of the measured size and frame, where dialogs are placed,
// the creation messages and their order, the dialog font's life, the close
// path, nested dialogs, and handles that are not windows.
#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/extensions/surface_dc.h"
#include "template_bytes.h"
#include "test_procedure.h"

namespace dialog_test {
namespace {

WindowInfo InfoOf(HWND window) {
  WindowInfo info;
  EXPECT_TRUE(glyphmere::testing::GetWindowInfo(window, &info));
  return info;
}

using DialogWindowTest = LayerTest;

TEST_F(DialogWindowTest, TemplateBecomesTheMeasuredWindow) {
  INT_PTR result = RunDialog(TestProc, [](HWND dialog) {
    // Everything below depends on the pinned fonts resolving the dialog
    // face to DejaVu Sans at 9 points (base units 7 x 14).
    glyphmere::FontAttributes font;
    ASSERT_TRUE(glyphmere::GetFontAttributes(
        reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)),
        &font));
    ASSERT_EQ(font.family, "DejaVu Sans");
    ASSERT_EQ(font.pixel_height, 12);
    RECT client;
    ASSERT_TRUE(GetClientRect(dialog, &client));
    EXPECT_EQ(Show(client), Show({0, 0, 438, 490}));
    WindowInfo window = InfoOf(dialog);
    EXPECT_EQ(window.rect.right - window.rect.left, 438);
    EXPECT_EQ(window.rect.bottom - window.rect.top, 490);
    EXPECT_EQ(window.text, u"Glyphmere");
    EXPECT_TRUE(window.visible);
    // WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX and WS_SYSMENU.
    EXPECT_TRUE(window.resizable);
    EXPECT_TRUE(window.minimize_box);
    EXPECT_TRUE(window.maximize_box);
    EXPECT_TRUE(window.close_box);
    EXPECT_FALSE(window.minimized);
    EXPECT_FALSE(window.maximized);
    // The controls are placed by the dialog units (the table of the
    // conversion is the template test's): ">" at 130, 5, 20 x 15 units.
    WindowInfo next = InfoOf(GetDlgItem(dialog, psh2));
    EXPECT_EQ(Show(next.rect), Show({228, 9, 263, 35}));
    RECT control;
    ASSERT_TRUE(GetClientRect(GetDlgItem(dialog, psh2), &control));
    EXPECT_EQ(Show(control), Show({0, 0, 35, 26}));
  });
  EXPECT_EQ(result, glyphmere::testing::kHookReturned);
}

// ---------------------------------------------------------------------------
// Placement.

TEST_F(DialogWindowTest, CentredTemplateIsCentredInTheWorkArea) {
  // The comparison dialog has DS_CENTER.
  RunDialog(TestProc, [](HWND dialog) {
    RECT area = glyphmere::testing::WorkArea();
    ASSERT_GT(area.right - area.left, 0);
    RECT frame = InfoOf(dialog).frame;
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Rounded down where the room left is odd.
    EXPECT_EQ(frame.left, area.left + (area.right - area.left - width) / 2);
    EXPECT_EQ(frame.top, area.top + (area.bottom - area.top - height) / 2);
  });
}

// A dialog of `cx` x `cy` units at (x, y) with this style, run with the
// test procedure; `check` sees it inside the loop.
void RunTemplate(DWORD style, int16_t x, int16_t y, int16_t cx, int16_t cy,
                 const std::function<void(HWND)>& check) {
  std::vector<unsigned char> bytes =
      Bytes().Header(style, 0, x, y, cx, cy).bytes;
  bool ran = false;
  glyphmere::testing::RunInNextDialog([&](HWND dialog) {
    ran = true;
    check(dialog);
  });
  glyphmere::testing::DialogBoxFromTemplate(bytes.data(), bytes.size(), nullptr,
                                            TestProc, 0);
  EXPECT_TRUE(ran);
}

TEST_F(DialogWindowTest, CentredDialogLargerThanTheWorkAreaStaysInsideIt) {
  RECT area = glyphmere::testing::WorkArea();
  // More dialog units than the work area has pixels: wider and higher
  // whatever the base units.
  auto units = [](LONG pixels) { return static_cast<int16_t>(pixels + 100); };
  RunTemplate(WS_POPUP | WS_CAPTION | DS_CENTER, 0, 0,
              units(area.right - area.left), units(area.bottom - area.top),
              [&](HWND dialog) {
                RECT frame = InfoOf(dialog).frame;
                ASSERT_GT(frame.right - frame.left, area.right - area.left);
                // Never above or left of the work area: the caption stays
                // reachable.
                EXPECT_EQ(frame.left, area.left);
                EXPECT_EQ(frame.top, area.top);
              });
}

TEST_F(DialogWindowTest, TemplateCoordinatesAreFromTheScreenOrigin) {
  // Without a font the dialog font is the system's 9 point sans face, the
  // pinned DejaVu Sans: base units 7 x 14. (10, 20) units are (18, 35)
  // pixels: 10 * 7 / 4 = 17.5 rounds up, 20 * 14 / 8 = 35.
  RunTemplate(WS_POPUP | WS_CAPTION, 10, 20, 100, 50, [](HWND dialog) {
    WindowInfo info = InfoOf(dialog);
    EXPECT_EQ(info.frame.left, 18);
    EXPECT_EQ(info.frame.top, 35);
    EXPECT_EQ(info.rect.right - info.rect.left, 175);
    EXPECT_EQ(info.rect.bottom - info.rect.top, 88);
    // No WS_THICKFRAME and no boxes.
    EXPECT_FALSE(info.resizable);
    EXPECT_FALSE(info.minimize_box);
    EXPECT_FALSE(info.maximize_box);
  });
}

// ---------------------------------------------------------------------------
// Messages.

TEST_F(DialogWindowTest, CreationMessagesInThePlatformsOrder) {
  HWND first_tab_stop = nullptr;
  HWND seen = nullptr;
  LRESULT font = 0;
  handler = [&](HWND dialog, UINT message, WPARAM wparam, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      seen = dialog;
      first_tab_stop = GetDlgItem(dialog, cmb1);
      EXPECT_EQ(reinterpret_cast<HWND>(wparam), first_tab_stop);
    }
    return -1;
  };
  RunDialog(
      TestProc,
      [&](HWND dialog) { font = SendMessageW(dialog, WM_GETFONT, 0, 0); },
      1234);
  std::vector<MessageRecord> log = glyphmere::testing::LastDialogMessages();
  ASSERT_GE(log.size(), 6u);
  ASSERT_NE(seen, nullptr);
  EXPECT_NE(font, 0);
  const MessageRecord expected[] = {
      {WM_SETFONT, static_cast<WPARAM>(font), FALSE},
      {WM_INITDIALOG, reinterpret_cast<WPARAM>(first_tab_stop), 1234},
      {WM_SHOWWINDOW, TRUE, 0},
      {WM_SIZE, SIZE_RESTORED, MAKELPARAM(438, 490)},
      {WM_PAINT, 0, 0},
  };
  for (size_t i = 0; i < std::size(expected); i++) {
    EXPECT_EQ(log[i].message, expected[i].message) << "message " << i;
    EXPECT_EQ(log[i].wparam, expected[i].wparam) << "message " << i;
    EXPECT_EQ(log[i].lparam, expected[i].lparam) << "message " << i;
  }
  // BeginPaint of the first paint erases: the window appeared.
  EXPECT_EQ(log[5].message, static_cast<UINT>(WM_ERASEBKGND));
  // The handles and the font lived as long as the dialog.
  EXPECT_EQ(GetDlgItem(seen, cmb1), nullptr);
}

TEST(DialogMessageLog, KeptOnlyWhileALogExists) {
  auto run = [] {
    std::vector<MessageRecord> during;
    glyphmere::testing::RunInNextDialog([&](HWND dialog) {
      glyphmere::testing::WaitUntil(
          [&] { return !glyphmere::testing::DialogMessages(dialog).empty(); },
          500);
      during = glyphmere::testing::DialogMessages(dialog);
    });
    DialogBoxParamW(support::Instance(), MAKEINTRESOURCEW(1), nullptr, TestProc,
                    0);
    return during;
  };
  // As the program runs: nothing recorded, however long the dialog runs.
  EXPECT_TRUE(run().empty());
  EXPECT_TRUE(glyphmere::testing::LastDialogMessages().empty());
  {
    glyphmere::testing::MessageLog log;
    EXPECT_EQ(Count(run(), WM_INITDIALOG), 1);
  }
  // The dialog that ended last keeps its log for reading afterwards.
  EXPECT_EQ(Count(glyphmere::testing::LastDialogMessages(), WM_INITDIALOG), 1);
  EXPECT_TRUE(run().empty());
}

TEST_F(DialogWindowTest, FontObjectLivesAsLongAsTheDialog) {
  int before = glyphmere::testing::LiveGdiObjects();
  RunDialog(TestProc, [&](HWND dialog) {
    LRESULT font = SendMessageW(dialog, WM_GETFONT, 0, 0);
    EXPECT_NE(font, 0);
    // The controls were given the dialog font.
    EXPECT_EQ(SendDlgItemMessageW(dialog, edt1, WM_GETFONT, 0, 0), font);
    EXPECT_EQ(glyphmere::testing::LiveGdiObjects(), before + 1);
  });
  EXPECT_EQ(glyphmere::testing::LiveGdiObjects(), before);
}

TEST_F(DialogWindowTest, EndDialogInInitDialogNeverShowsTheWindow) {
  handler = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) EndDialog(dialog, 42);
    return -1;
  };
  glyphmere::testing::RunInNextDialog(
      [](HWND) { ADD_FAILURE() << "the modal loop ran"; });
  EXPECT_EQ(DialogBoxParamW(support::Instance(), MAKEINTRESOURCEW(1), nullptr,
                            TestProc, 0),
            42);
  glyphmere::testing::RunInNextDialog(nullptr);
  std::vector<MessageRecord> log = glyphmere::testing::LastDialogMessages();
  EXPECT_EQ(Count(log, WM_INITDIALOG), 1);
  EXPECT_EQ(Count(log, WM_SHOWWINDOW), 0);
  EXPECT_EQ(Count(log, WM_PAINT), 0);
}

// ---------------------------------------------------------------------------
// Closing.

TEST_F(DialogWindowTest, CloseBoxGoesThroughWmClose) {
  INT_PTR result = RunDialog(TestProc, [](HWND dialog) {
    ASSERT_TRUE(glyphmere::testing::CloseBox(dialog));
    glyphmere::testing::WaitUntil(
        [&] { return Commands(Messages(dialog), IDCANCEL, 0) > 0; });
  });
  EXPECT_EQ(result, IDCANCEL);
  std::vector<MessageRecord> log = glyphmere::testing::LastDialogMessages();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2].message, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(log.back().message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(log.back().wparam, MAKEWPARAM(IDCANCEL, 0));
  EXPECT_EQ(log.back().lparam, 0);
}

TEST_F(DialogWindowTest, HandledCloseDoesNotCancel) {
  handler = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
    return message == WM_CLOSE ? TRUE : -1;
  };
  INT_PTR result = RunDialog(TestProc, [](HWND dialog) {
    glyphmere::testing::CloseBox(dialog);
    glyphmere::testing::PressKey(GetDlgItem(dialog, edt1), VK_F4,
                                 glyphmere::testing::kAlt);
    Settle();
    EXPECT_EQ(Count(dialog, WM_CLOSE), 2);
    EXPECT_EQ(Count(dialog, WM_COMMAND), 0);
    EXPECT_TRUE(InfoOf(dialog).visible);
  });
  EXPECT_EQ(result, glyphmere::testing::kHookReturned);
}

TEST_F(DialogWindowTest, NestedDialogRunsOnTopOfItsOwner) {
  INT_PTR inner = 0;
  bool in_inner = false;
  handler = [&](HWND dialog, UINT message, WPARAM wparam, LPARAM) -> INT_PTR {
    if (message == WM_COMMAND && LOWORD(wparam) == psh1 && !in_inner) {
      in_inner = true;
      glyphmere::testing::RunInNextDialog([](HWND nested) {
        glyphmere::testing::PressKey(GetDlgItem(nested, edt1), VK_ESCAPE);
      });
      inner = DialogBoxParamW(support::Instance(), MAKEINTRESOURCEW(1), dialog,
                              TestProc, 0);
      // The owner is still alive and working.
      EXPECT_NE(GetDlgItem(dialog, edt1), nullptr);
      return TRUE;
    }
    return -1;
  };
  INT_PTR outer = RunDialog(TestProc, [](HWND dialog) {
    glyphmere::testing::Click(GetDlgItem(dialog, psh1));
    glyphmere::testing::PressKey(GetDlgItem(dialog, edt1), VK_RETURN);
  });
  EXPECT_TRUE(in_inner);
  EXPECT_EQ(inner, IDCANCEL);
  EXPECT_EQ(outer, IDOK);
}

// ---------------------------------------------------------------------------
// What is not a window.

TEST_F(DialogWindowTest, HandlesThatAreNotWindowsFail) {
  HWND stale = nullptr, stale_item = nullptr;
  RunDialog(TestProc, [&](HWND dialog) {
    stale = dialog;
    stale_item = GetDlgItem(dialog, edt1);
    // A control is not a dialog, and an unknown id is no control.
    EXPECT_EQ(GetDlgItem(stale_item, edt1), nullptr);
    EXPECT_FALSE(EndDialog(stale_item, 1));
    EXPECT_EQ(GetDlgItem(dialog, 9999), nullptr);
    EXPECT_FALSE(SetDlgItemTextW(dialog, 9999, u"x"));
    PAINTSTRUCT paint;
    EXPECT_EQ(BeginPaint(stale_item, &paint), nullptr);
  });
  HWND bogus = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234560));
  for (HWND handle : {bogus, stale, stale_item, static_cast<HWND>(nullptr)}) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(handle));
    BOOL ok = TRUE;
    RECT rect = {1, 2, 3, 4};
    PAINTSTRUCT paint;
    WCHAR text[4] = {'z', 0};
    EXPECT_EQ(GetDlgItem(handle, edt1), nullptr);
    EXPECT_FALSE(SetDlgItemTextW(handle, edt1, u"1"));
    EXPECT_FALSE(SetDlgItemInt(handle, edt1, 1, TRUE));
    EXPECT_EQ(GetDlgItemInt(handle, edt1, &ok, TRUE), 0u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetDlgItemTextW(handle, edt1, text, 4), 0u);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(IsDlgButtonChecked(handle, chx1), 0u);
    EXPECT_EQ(SendMessageW(handle, WM_GETFONT, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageW(handle, cmb1, CB_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(EndDialog(handle, 1));
    EXPECT_FALSE(InvalidateRect(handle, nullptr, TRUE));
    EXPECT_FALSE(GetClientRect(handle, &rect));
    EXPECT_EQ(BeginPaint(handle, &paint), nullptr);
    EXPECT_FALSE(EndPaint(handle, &paint));
    // Nor does the testing interface follow them.
    WindowInfo info;
    EXPECT_FALSE(glyphmere::testing::GetWindowInfo(handle, &info));
    EXPECT_FALSE(glyphmere::testing::PressKey(handle, VK_RETURN));
    EXPECT_FALSE(glyphmere::testing::Click(handle));
    EXPECT_EQ(glyphmere::testing::CaptureWindow(handle).width, 0);
    EXPECT_TRUE(glyphmere::testing::DialogMessages(handle).empty());
  }
  EXPECT_EQ(DialogBoxParamW(support::Instance(), MAKEINTRESOURCEW(1), bogus,
                            TestProc, 0),
            -1);
  EXPECT_EQ(DialogBoxParamW(support::Instance(), MAKEINTRESOURCEW(77), nullptr,
                            TestProc, 0),
            -1);
}

TEST_F(DialogWindowTest, DamagedTemplateFailsWithoutAWindow) {
  // A header that promises one control and ends before it.
  std::vector<unsigned char> bytes = Bytes().Header(WS_POPUP, 1).bytes;
  int calls = 0;
  handler = [&](HWND, UINT, WPARAM, LPARAM) -> INT_PTR {
    calls++;
    return -1;
  };
  EXPECT_EQ(glyphmere::testing::DialogBoxFromTemplate(
                bytes.data(), bytes.size(), nullptr, TestProc, 0),
            -1);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace dialog_test
