// The layer's dialog manager driven with a small test procedure: the
// comparison dialog's template built into Qt widgets, the messages and their
// order, update regions and painting, the dialog keyboard, the controls'
// messages and notifications, and handles that are not windows.
#include <dlgs.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "dialog_support.h"
#include "layer_testing.h"
#include "platform/qt/dialog_testing.h"

namespace {

using dialog_test::Commands;
using dialog_test::Count;
using dialog_test::Item;
using dialog_test::ItemText;
using dialog_test::MessageRecord;
using dialog_test::Messages;
using dialog_test::RunDialog;
using dialog_test::Settle;
using dialog_test::WaitForPaints;
using dialog_test::WaitUntil;

// What the test procedure does beyond its defaults; a result of -1 leaves
// the message to the defaults.
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> handler;

// The defaults: focus on the first tab stop, paint nothing but validate,
// end on IDOK and IDCANCEL.
INT_PTR CALLBACK TestProc(HWND dialog, UINT message, WPARAM wparam,
                          LPARAM lparam) {
  // The handler is asked first and any result but -1 is final, FALSE included. A handler that
  // returns FALSE for WM_PAINT therefore also keeps the BeginPaint below from running, which
  // UnhandledPaintIsValidatedByTheLayer relies on.
  if (handler) {
    INT_PTR result = handler(dialog, message, wparam, lparam);
    if (result != -1) return result;
  }
  switch (message) {
    case WM_INITDIALOG:
      // TRUE lets the dialog manager put the focus on the control passed in wparam; the tests that
      // expect cmb1 to have the focus at the start depend on it.
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint is also what erases the background, so this pair produces the WM_ERASEBKGND
      // that the creation test finds in the log right after WM_PAINT.
      BeginPaint(dialog, &paint);
      EndPaint(dialog, &paint);
      return TRUE;
    }
    case WM_COMMAND:
      // The notification code in the high word is not looked at, so a button click, Return, Escape
      // and the cancel that follows WM_CLOSE all end the dialog here. The identifier becomes the
      // dialog's result.
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)
        EndDialog(dialog, LOWORD(wparam));
      return TRUE;
  }
  // FALSE hands the message back to the dialog manager for its default action. For WM_CLOSE that
  // action is the WM_COMMAND with IDCANCEL that CloseGoesThroughWmClose looks for.
  return FALSE;
}

// Fixture for tests that share the global handler. A test sets the handler before it starts a
// dialog, and the modal call returns before the test body ends, so handlers may capture the body's
// locals by reference.
class LayerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The locals that the handler refers to are gone once the test body has returned. Without this
    // reset the next test's dialog would call into them instead of getting the defaults.
    handler = nullptr;
    // Every window handle of the dialog is gone with it.
    EXPECT_EQ(glyphmere::testing::LiveWindows(), 0);
  }
};

// The widget's rectangle as (left, top, right, bottom).
RECT RectOf(QWidget* widget) {
  // QRect::right() and bottom() name the last pixel inside, one less than a RECT's exclusive
  // edges, so the edges are computed from the size. For cmb1, left 9 and width 70 give 79, where
  // right() would say 78.
  QRect r = widget->geometry();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// RECT has no equality operator and no printer for the test macros, so rectangles are compared as
// text such as "(9,9,79,31)", which also makes a failure readable.
std::string Show(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

TEST_F(LayerTest, TemplateBecomesTheMeasuredLayout) {
  // A failed ASSERT inside the body returns from the lambda alone; the check after RunDialog still
  // runs.
  INT_PTR result = RunDialog(TestProc, [](HWND dialog) {
    QWidget* window = glyphmere::testing::WidgetOf(dialog);
    ASSERT_NE(window, nullptr);
    // Everything below depends on the pinned fonts resolving the dialog
    // face to DejaVu Sans (base units 7 x 14).
    ASSERT_EQ(QFontInfo(window->font()).family(), QString("DejaVu Sans"));
    RECT client;
    ASSERT_TRUE(GetClientRect(dialog, &client));
    // Dialog units become pixels as x * 7 / 4 and y * 14 / 8, rounded. The 25-unit size box, for
    // example, is 43.75 and so 44 pixels wide, which is the 96 to 140 expected for edt1 below. A
    // different font changes every number here.
    EXPECT_EQ(Show(client), Show({0, 0, 438, 490}));
    EXPECT_EQ(window->size(), QSize(438, 490));
    EXPECT_EQ(window->windowTitle(), QString("Glyphmere"));
    struct Case {
      const char* name;
      int id;
      // In pixels of the dialog's client area, with right and bottom exclusive.
      RECT rect;
    };
    // The platform's rectangles for this template; the closed combo box
    // has the height of its font, not the 300 units of the dropped list.
    const Case cases[] = {
        {"cmb1", cmb1, {9, 9, 79, 31}},    {"edt1", edt1, {96, 9, 140, 35}},
        {"psh1", psh1, {149, 9, 184, 35}}, {"psh2", psh2, {228, 9, 263, 35}},
        {"edt2", edt2, {193, 9, 219, 35}}, {"chx1", chx1, {271, 9, 324, 34}},
    };
    for (const Case& c : cases) {
      QWidget* widget = Item(dialog, c.id);
      ASSERT_NE(widget, nullptr) << c.name;
      EXPECT_EQ(Show(RectOf(widget)), Show(c.rect)) << c.name;
      EXPECT_TRUE(widget->isVisible()) << c.name;
      // StrongFocus accepts the focus by Tab and by click; the tab order and keyboard tests need
      // the first.
      EXPECT_EQ(widget->focusPolicy(), Qt::StrongFocus) << c.name;
      RECT control;
      // A control's client rectangle starts at 0, so its right edge is the control's width: 70 for
      // cmb1, from 79 - 9.
      ASSERT_TRUE(GetClientRect(GetDlgItem(dialog, c.id), &control));
      EXPECT_EQ(control.right, c.rect.right - c.rect.left) << c.name;
    }
  });
  EXPECT_EQ(result, glyphmere::testing::kHookReturned);
}

TEST_F(LayerTest, ControlsAreTheRealQtControls) {
  RunDialog(TestProc, [](HWND dialog) {
    // qobject_cast gives null both for a missing widget and for one of another class, so each
    // ASSERT checks the kind of control as well as guarding the use after it.
    auto* combo = qobject_cast<QComboBox*>(Item(dialog, cmb1));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    auto* size = qobject_cast<QLineEdit*>(Item(dialog, edt1));
    ASSERT_NE(size, nullptr);
    EXPECT_FALSE(size->isReadOnly());
    auto* character = qobject_cast<QLineEdit*>(Item(dialog, edt2));
    ASSERT_NE(character, nullptr);
    EXPECT_TRUE(character->isReadOnly());
    // Qt turns autoDefault on for push buttons inside a QDialog, and Return could then press one
    // of them. Return has to reach the dialog as IDOK instead, as the nested dialog test expects.
    for (int id : {psh1, psh2}) {
      auto* button = qobject_cast<QPushButton*>(Item(dialog, id));
      ASSERT_NE(button, nullptr) << id;
      EXPECT_FALSE(button->autoDefault()) << id;
      EXPECT_FALSE(button->isDefault()) << id;
    }
    EXPECT_EQ(qobject_cast<QPushButton*>(Item(dialog, psh1))->text(), "<");
    auto* bold = qobject_cast<QCheckBox*>(Item(dialog, chx1));
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->text(), "Bold");
    EXPECT_FALSE(bold->isChecked());
    // A resizable overlapped window with minimise and maximise boxes.
    QWidget* window = glyphmere::testing::WidgetOf(dialog);
    // A window of fixed size would have equal minimum and maximum sizes.
    EXPECT_NE(window->minimumSize(), window->maximumSize());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
  });
}

TEST_F(LayerTest, TabFollowsTemplateOrderFromTheFirstTabStop) {
  RunDialog(TestProc, [](HWND dialog) {
    // The helper waits for the window to become active first, because Qt reports no focus widget
    // for an inactive application. A timeout gives null and fails the ASSERT.
    QWidget* focus = dialog_test::FocusWidget(dialog);
    ASSERT_EQ(focus, Item(dialog, cmb1));
    // The character box comes after ">" in the template, so Tab goes
    // "<", ">", then back to the box between them.
    for (int id : {edt1, psh1, psh2, edt2, chx1, cmb1}) {
      // Each key goes to whichever widget has the focus now, so every step starts where the last
      // one ended. Six Tabs visit all six controls and the last wraps round to cmb1.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), Item(dialog, id)) << id;
    }
  });
}

TEST_F(LayerTest, CreationMessagesInThePlatformsOrder) {
  // The expected records contain handles that exist only while the dialog runs, so the handler and
  // the body store them here for the comparison afterwards.
  HWND first_tab_stop = nullptr;
  HWND seen = nullptr;
  LRESULT font = 0;
  // It only observes: -1 passes every message on to the defaults, so the recorded order is that of
  // an ordinary dialog.
  handler = [&](HWND dialog, UINT message, WPARAM wparam, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      seen = dialog;
      first_tab_stop = GetDlgItem(dialog, cmb1);
      EXPECT_EQ(reinterpret_cast<HWND>(wparam), first_tab_stop);
    }
    return -1;
  };
  // The 1234 is the creation parameter and has to come back unchanged as the lparam of
  // WM_INITDIALOG. The font is asked for while the dialog is open, since a stale handle answers 0.
  RunDialog(
      TestProc,
      [&](HWND dialog) { font = SendMessageW(dialog, WM_GETFONT, 0, 0); },
      1234);
  // This log can be read after the dialog has closed, so it holds the messages from the very first
  // one on.
  std::vector<MessageRecord> log = glyphmere::testing::LastDialogMessages();
  // Six records are read below: the five expected ones and the erase at index 5. The ASSERT keeps
  // a shorter log from being indexed past its end.
  ASSERT_GE(log.size(), 6u);
  ASSERT_NE(seen, nullptr);
  EXPECT_NE(font, 0);
  // Records stand in order of arrival, so WM_PAINT precedes the WM_ERASEBKGND sent from inside its
  // BeginPaint. WM_SIZE packs the width into the low word and the height into the high word of
  // lparam.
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

TEST_F(LayerTest, FontObjectLivesAsLongAsTheDialog) {
  // Counts are compared with this starting value, so objects that already exist do not matter.
  int before = glyphmere::testing::LiveGdiObjects();
  RunDialog(TestProc, [&](HWND dialog) {
    LRESULT font = SendMessageW(dialog, WM_GETFONT, 0, 0);
    EXPECT_NE(font, 0);
    // The controls were given the dialog font.
    EXPECT_EQ(SendDlgItemMessageW(dialog, edt1, WM_GETFONT, 0, 0), font);
    // One new object for the whole dialog: the controls share the dialog's font instead of getting
    // copies. After the dialog the count has to be back at the start.
    EXPECT_EQ(glyphmere::testing::LiveGdiObjects(), before + 1);
  });
  EXPECT_EQ(glyphmere::testing::LiveGdiObjects(), before);
}

TEST_F(LayerTest, EndDialogInInitDialogNeverShowsTheWindow) {
  handler = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    // The result is set before any modal loop exists. The handler still returns -1, so the
    // defaults answer TRUE as usual, and DialogBoxParamW has to return 42 without showing
    // anything.
    if (message == WM_INITDIALOG) EndDialog(dialog, 42);
    return -1;
  };
  // RunDialog does not fit here, because its hook waits for a first paint and this dialog has
  // none. The hook registered instead fails the test if it is called.
  glyphmere::testing::RunInNextDialog(
      [](HWND) { ADD_FAILURE() << "the modal loop ran"; });
  // Only the address is used, as an instance handle that is not null.
  static int module;
  EXPECT_EQ(DialogBoxParamW(reinterpret_cast<HINSTANCE>(&module),
                            MAKEINTRESOURCEW(1), nullptr, TestProc, 0),
            42);
  // The hook was not used up, as no modal loop ran. It is cleared so that a later dialog does not
  // pick it up and report a false failure.
  glyphmere::testing::RunInNextDialog(nullptr);
  std::vector<MessageRecord> log = glyphmere::testing::LastDialogMessages();
  EXPECT_EQ(Count(log, WM_SHOWWINDOW), 0);
  EXPECT_EQ(Count(log, WM_PAINT), 0);
}

TEST_F(LayerTest, InvalidationsBeforeAPaintMakeOnePaint) {
  RunDialog(TestProc, [](HWND dialog) {
    // Paints still pending from the start of the dialog have to arrive before the count is taken,
    // or they would be mistaken for the result of the invalidations.
    Settle();
    int paints = Count(dialog, WM_PAINT);
    ASSERT_EQ(paints, 1);
    RECT a = {10, 50, 20, 60}, b = {100, 200, 150, 210};
    InvalidateRect(dialog, &a, FALSE);
    InvalidateRect(dialog, &b, TRUE);
    // A null rectangle means the whole client area, so this request contains the two before it. No
    // events are handled between the three calls, which lets them merge.
    InvalidateRect(dialog, nullptr, FALSE);
    ASSERT_TRUE(WaitForPaints(dialog, paints + 1));
    // WaitForPaints is satisfied by at least the given count, so it cannot notice a paint too
    // many. Handling the remaining events first lets a surplus paint arrive before the exact
    // comparison.
    Settle();
    EXPECT_EQ(Count(dialog, WM_PAINT), paints + 1);
    // Focus changes and the caret make Qt repaint, but never a WM_PAINT.
    for (int i = 0; i < 6; i++) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      Settle();
    }
    // repaint() draws before it returns, so the count can be checked at once.
    glyphmere::testing::WidgetOf(dialog)->repaint();
    EXPECT_EQ(Count(dialog, WM_PAINT), paints + 1);
  });
}

TEST_F(LayerTest, BeginPaintReportsAndErasesTheUpdateRegion) {
  std::vector<PAINTSTRUCT> paints;
  handler = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    // Messages other than WM_PAINT keep their defaults. For WM_PAINT the handler returns TRUE
    // below, so the default BeginPaint does not run a second time on a region that is already
    // validated.
    if (message != WM_PAINT) return -1;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    EXPECT_EQ(dc, paint.hdc);
    // The copy keeps the rectangle and flags for the checks. Its hdc may be compared later but not
    // drawn with, since EndPaint has ended its use.
    paints.push_back(paint);
    EndPaint(dialog, &paint);
    return TRUE;
  };
  RunDialog(TestProc, [&](HWND dialog) {
    Settle();
    ASSERT_EQ(paints.size(), 1u);
    // The first paint covers the whole new window.
    EXPECT_EQ(Show(paints[0].rcPaint), Show({0, 0, 438, 490}));
    EXPECT_NE(paints[0].hdc, nullptr);

    // The surface gives access to the dialog's own pixels: markers written through it appear in
    // the window further down. It stays usable here because the test does not resize the dialog.
    glyphmere::PixelSurface surface = glyphmere::testing::DialogSurface(dialog);
    ASSERT_EQ(surface.width, 438);
    ASSERT_EQ(surface.height, 490);
    auto pixel = [&](int x, int y) {
      // Rows are stride pixels apart, which need not equal the width. The mask drops the top byte,
      // so only the three colour bytes are compared.
      return surface.pixels[y * surface.stride + x] & 0xFFFFFF;
    };
    // Two opposite corners show that the first paint erased up to the last pixel, 437 and 489 in a
    // client area of 438 x 490.
    EXPECT_EQ(pixel(0, 0), 0xF0F0F0u);
    EXPECT_EQ(pixel(437, 489), 0xF0F0F0u);
    const uint32_t marker = 0x123456;
    // With every pixel marked, whatever is still the marker after a paint was not erased by it.
    // The count uses stride, so padding at the row ends is covered too.
    for (int i = 0; i < surface.height * surface.stride; i++)
      surface.pixels[i] = marker;

    // Two rectangles: one paint, their bounding box, erased.
    RECT a = {10, 50, 20, 60}, b = {100, 200, 150, 210};
    InvalidateRect(dialog, &a, FALSE);
    InvalidateRect(dialog, &b, TRUE);
    ASSERT_TRUE(WaitForPaints(dialog, 2));
    ASSERT_EQ(paints.size(), 2u);
    // Left and top are the smaller values, right and bottom the larger ones: 10 and 50 from the
    // first rectangle, 150 and 210 from the second.
    EXPECT_EQ(Show(paints[1].rcPaint), Show({10, 50, 150, 210}));
    EXPECT_FALSE(paints[1].fErase);  // the dialog erased it already
    // This pixel lies in the rectangle invalidated without erase. One request with erase is enough
    // for the whole pending region, so it is background again. The checks below sit on both sides
    // of the edges: column 149 and row 209 are erased, column 150 and row 210 are not.
    EXPECT_EQ(pixel(10, 50), 0xF0F0F0u);
    EXPECT_EQ(pixel(149, 209), 0xF0F0F0u);
    EXPECT_EQ(pixel(9, 50), marker);
    EXPECT_EQ(pixel(150, 209), marker);
    EXPECT_EQ(pixel(10, 210), marker);

    // Without erase, the pixels stay as they are; a rectangle beyond the
    // client area is cut to it.
    RECT c = {400, 480, 900, 900};
    InvalidateRect(dialog, &c, FALSE);
    ASSERT_TRUE(WaitForPaints(dialog, 3));
    // The right edge is cut from 900 to 438 and the bottom from 900 to 490, while left and top
    // stay.
    EXPECT_EQ(Show(paints[2].rcPaint), Show({400, 480, 438, 490}));
    EXPECT_EQ(pixel(437, 489), marker);

    // What the surface holds is what the window shows.
    QImage shown = glyphmere::testing::WidgetOf(dialog)->grab().toImage();
    EXPECT_EQ(shown.pixel(437, 489) & 0xFFFFFF, marker);
    EXPECT_EQ(shown.pixel(10, 50) & 0xFFFFFF, 0xF0F0F0u);

    // An update region outside the client area is none.
    RECT outside = {500, 500, 600, 600};
    InvalidateRect(dialog, &outside, TRUE);
    Settle();
    // Still the first paint and the two requested ones; grab() made Qt draw the window without
    // adding a WM_PAINT.
    EXPECT_EQ(paints.size(), 3u);
  });
}

TEST_F(LayerTest, UnhandledPaintIsValidatedByTheLayer) {
  int paint_messages = 0;
  handler = [&](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_PAINT) {
      paint_messages++;
      // As nothing has validated the update region, it would stay pending and bring WM_PAINT again
      // and again unless the layer clears it after the procedure returns. The count of exactly 2
      // after the last Settle shows that it does.
      return FALSE;  // no BeginPaint
    }
    return -1;
  };
  RunDialog(TestProc, [&](HWND dialog) {
    Settle();
    EXPECT_EQ(paint_messages, 1);
    InvalidateRect(dialog, nullptr, TRUE);
    ASSERT_TRUE(WaitUntil([&] { return paint_messages == 2; }));
    Settle();
    EXPECT_EQ(paint_messages, 2);
  });
}

TEST_F(LayerTest, SizeMessagesFollowTheWindow) {
  RunDialog(TestProc, [](HWND dialog) {
    QWidget* window = glyphmere::testing::WidgetOf(dialog);
    // Filters a fresh copy of the log on each call, so back() is the newest WM_SIZE at that
    // moment.
    auto sizes = [&] {
      std::vector<MessageRecord> result;
      for (const MessageRecord& r : Messages(dialog))
        if (r.message == WM_SIZE) result.push_back(r);
      return result;
    };
    auto paints = [&] { return Count(dialog, WM_PAINT); };
    Settle();
    // Creation has already sent one WM_SIZE. The counts from 2 to 6 below are this one plus one
    // for each change of the window, so the steps depend on their order.
    ASSERT_EQ(sizes().size(), 1u);

    // Grown: the new strips are painted, once.
    int before = paints();
    window->resize(500, 520);
    ASSERT_TRUE(WaitUntil([&] { return sizes().size() == 2; }));
    // Growing by hand is still SIZE_RESTORED, which stands for a window neither minimised nor
    // maximised.
    EXPECT_EQ(sizes().back().wparam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(sizes().back().lparam, MAKELPARAM(500, 520));
    ASSERT_TRUE(WaitForPaints(dialog, before + 1));
    Settle();
    EXPECT_EQ(paints(), before + 1);
    EXPECT_EQ(sizes().size(), 2u);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(Show(client), Show({0, 0, 500, 520}));

    // Shrunk: nothing new to show, so no paint unless the procedure asks.
    before = paints();
    window->resize(400, 440);
    ASSERT_TRUE(WaitUntil([&] { return sizes().size() == 3; }));
    EXPECT_EQ(sizes().back().lparam, MAKELPARAM(400, 440));
    Settle();
    EXPECT_EQ(paints(), before);
    GetClientRect(dialog, &client);
    EXPECT_EQ(Show(client), Show({0, 0, 400, 440}));

    // Minimised: 0 x 0, an empty client area, and no paint even when asked.
    before = paints();
    window->showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return sizes().size() == 4; }));
    EXPECT_EQ(sizes().back().wparam, static_cast<WPARAM>(SIZE_MINIMIZED));
    EXPECT_EQ(sizes().back().lparam, MAKELPARAM(0, 0));
    GetClientRect(dialog, &client);
    EXPECT_EQ(Show(client), Show({0, 0, 0, 0}));
    InvalidateRect(dialog, nullptr, TRUE);
    // Two ways to provoke a paint are tried: handling the pending invalidation, and making Qt draw
    // at once. Neither may reach the procedure while the client area is empty.
    Settle();
    window->repaint();
    EXPECT_EQ(paints(), before);
    // The surface keeps its size and pixels.
    EXPECT_EQ(glyphmere::testing::DialogSurface(dialog).width, 400);

    // Restored: the old size again, and one paint.
    window->showNormal();
    ASSERT_TRUE(WaitUntil([&] { return sizes().size() == 5; }));
    EXPECT_EQ(sizes().back().wparam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(sizes().back().lparam, MAKELPARAM(400, 440));
    // The invalidation made while minimised and the return of the window have to merge into this
    // one paint.
    ASSERT_TRUE(WaitForPaints(dialog, before + 1));
    Settle();
    EXPECT_EQ(paints(), before + 1);

    // Maximised: one WM_SIZE with the new size, one paint.
    before = paints();
    window->showMaximized();
    // The maximised size depends on the screen, so the test waits for the width to leave 400 and
    // compares with the widget's own size. The number of WM_SIZE messages is checked after Settle,
    // so a second one with an intermediate size would be noticed.
    ASSERT_TRUE(WaitUntil([&] { return window->width() != 400; }));
    ASSERT_TRUE(WaitForPaints(dialog, before + 1));
    Settle();
    EXPECT_EQ(sizes().size(), 6u);
    EXPECT_EQ(sizes().back().wparam, static_cast<WPARAM>(SIZE_MAXIMIZED));
    EXPECT_EQ(sizes().back().lparam,
              MAKELPARAM(window->width(), window->height()));
    EXPECT_EQ(paints(), before + 1);
  });
}

TEST_F(LayerTest, EditNotifiesInsideSetTextAndOnTyping) {
  RunDialog(TestProc, [](HWND dialog) {
    HWND size = GetDlgItem(dialog, edt1);
    // The log's length is also the index of the next record, so the notifications of the call
    // below are at before and before + 1.
    size_t before = Messages(dialog).size();
    ASSERT_TRUE(SetDlgItemTextW(dialog, edt1, u"12"));
    // Inside the call: EN_UPDATE, then EN_CHANGE, with the control handle.
    std::vector<MessageRecord> log = Messages(dialog);
    // No events are handled between the call and this check: the notifications have to be in the
    // log by the time SetDlgItemTextW returns.
    ASSERT_EQ(log.size(), before + 2);
    EXPECT_EQ(log[before].wparam, MAKEWPARAM(edt1, EN_UPDATE));
    EXPECT_EQ(log[before + 1].wparam, MAKEWPARAM(edt1, EN_CHANGE));
    EXPECT_EQ(log[before + 1].lparam, reinterpret_cast<LPARAM>(size));
    // The same text again still notifies.
    SetDlgItemInt(dialog, edt1, 12, TRUE);
    // Two more records although the text was "12" already: notifications follow the call, not a
    // difference in the text.
    EXPECT_EQ(Messages(dialog).size(), before + 4);
    EXPECT_EQ(ItemText(dialog, edt1), u"12");

    // Typing: one EN_UPDATE and EN_CHANGE per keystroke.
    auto* edit = static_cast<QLineEdit*>(Item(dialog, edt1));
    edit->setFocus();
    // Position 2 is the end of "12", so the typed digits are appended and give "1234".
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, "34");
    EXPECT_EQ(ItemText(dialog, edt1), u"1234");
    // Four over the dialog's whole life: one from each of the two Set calls and one for each typed
    // digit.
    EXPECT_EQ(Commands(Messages(dialog), edt1, EN_CHANGE), 4);
    EXPECT_EQ(Commands(Messages(dialog), edt1, EN_UPDATE), 4);

    // The read-only box takes no typing.
    SetDlgItemTextW(dialog, edt2, u"x");
    // Setting the text may itself notify, so the starting count is taken after it; typing has to
    // leave it unchanged.
    int changes = Commands(Messages(dialog), edt2, EN_CHANGE);
    QTest::keyClicks(Item(dialog, edt2), "yz");
    EXPECT_EQ(ItemText(dialog, edt2), u"x");
    EXPECT_EQ(Commands(Messages(dialog), edt2, EN_CHANGE), changes);
  });
}

TEST_F(LayerTest, SizeBoxRefusesTypingOnceFull) {
  RunDialog(TestProc, [](HWND dialog) {
    auto* edit = static_cast<QLineEdit*>(Item(dialog, edt1));
    SetDlgItemTextW(dialog, edt1, u"");
    edit->setFocus();
    // Taken after the text was emptied, so that only keystrokes count. Five keys then add 4,
    // because the refused digit sends no EN_CHANGE.
    int changes = Commands(Messages(dialog), edt1, EN_CHANGE);
    // Four digits fit in the 25-unit box; the fifth is refused, silently.
    QTest::keyClicks(edit, "88888");
    EXPECT_EQ(ItemText(dialog, edt1), u"8888");
    EXPECT_EQ(Commands(Messages(dialog), edt1, EN_CHANGE), changes + 4);

    // Text the program sets is not limited, and typing stays refused while
    // it overflows; deleting is allowed.
    SetDlgItemTextW(dialog, edt1, u"123456789");
    EXPECT_EQ(ItemText(dialog, edt1), u"123456789");
    edit->setCursorPosition(9);
    QTest::keyClicks(edit, "0");
    EXPECT_EQ(ItemText(dialog, edt1), u"123456789");
    // Eight digits are still more than fit, so a deletion is accepted even when it leaves the text
    // too long.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(ItemText(dialog, edt1), u"12345678");
  });
}

TEST_F(LayerTest, GetDlgItemIntReadsTheControlText) {
  // The value is compared as UINT, so a negative number is expected in its wrapped form: -5 is
  // 4294967291.
  struct Case {
    const char16_t* text;
    BOOL is_signed;
    UINT value;
    BOOL ok;
  };
  // Leading blanks and one sign are skipped, then digits are read up to the first other character.
  // So "12-ab" is 12 and "0x10" succeeds with 0, while "- 7" has no digit after its sign and
  // fails. The signed limit is 2147483647 and the unsigned one 4294967295; one more fails with
  // value 0, as does a minus sign in an unsigned read.
  const Case cases[] = {
      {u"", TRUE, 0, FALSE},
      {u"- 7", TRUE, 0, FALSE},
      {u"a12", TRUE, 0, FALSE},
      {u"-5", TRUE, static_cast<UINT>(-5), TRUE},
      {u"12-ab", TRUE, 12, TRUE},
      {u" 7", TRUE, 7, TRUE},
      {u"+3", TRUE, 3, TRUE},
      {u"007", TRUE, 7, TRUE},
      {u"7 ", TRUE, 7, TRUE},
      {u"2147483647", TRUE, 2147483647u, TRUE},
      {u"2147483648", TRUE, 0, FALSE},
      {u"99999999999", TRUE, 0, FALSE},
      {u"0x10", TRUE, 0, TRUE},
      {u"-0", TRUE, 0, TRUE},
      {u"-5", FALSE, 0, FALSE},
      {u"4294967295", FALSE, 4294967295u, TRUE},
      {u"4294967296", FALSE, 0, FALSE},
  };
  RunDialog(TestProc, [&](HWND dialog) {
    for (const Case& c : cases) {
      SetDlgItemTextW(dialog, edt1, c.text);
      // 7 is neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the
      // comparison.
      BOOL ok = 7;
      UINT value = GetDlgItemInt(dialog, edt1, &ok, c.is_signed);
      // Narrowing each character is enough for the failure message because all the texts are
      // ASCII.
      std::string shown(c.text,
                        c.text + std::char_traits<char16_t>::length(c.text));
      EXPECT_EQ(value, c.value) << '"' << shown << '"' << c.is_signed;
      EXPECT_EQ(ok, c.ok) << '"' << shown << '"' << c.is_signed;
    }
    // SetDlgItemInt writes both kinds.
    SetDlgItemInt(dialog, edt1, static_cast<UINT>(-32), TRUE);
    // The same 32 bits are written twice and the last argument decides how they read: -32 when
    // signed, 4294967296 - 32 = 4294967264 when not.
    EXPECT_EQ(ItemText(dialog, edt1), u"-32");
    SetDlgItemInt(dialog, edt1, static_cast<UINT>(-32), FALSE);
    EXPECT_EQ(ItemText(dialog, edt1), u"4294967264");
    // No success flag asked for.
    SetDlgItemTextW(dialog, edt1, u"15");
    EXPECT_EQ(GetDlgItemInt(dialog, edt1, nullptr, TRUE), 15u);
  });
}

TEST_F(LayerTest, ComboBoxMessages) {
  RunDialog(TestProc, [](HWND dialog) {
    auto send = [&](UINT message, WPARAM wparam, LPARAM lparam) {
      return SendDlgItemMessageW(dialog, cmb1, message, wparam, lparam);
    };
    EXPECT_EQ(send(CB_GETCOUNT, 0, 0), 0);
    // CB_ADDSTRING returns the index of the new entry. "Ros" gets 1 behind "Win", so entries stay
    // in the order of adding and are not sorted.
    EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Win")), 0);
    EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Ros")), 1);
    EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Wine")), 2);
    EXPECT_EQ(send(CB_GETCOUNT, 0, 0), 3);
    // Adding entries selects none of them.
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(send(CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), 2);
    // The filler shows whether the terminator is written: without it the comparison would read
    // "Rosxxx". The returned 3 is the length without the terminator.
    WCHAR text[16] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(send(CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 3);
    EXPECT_EQ(std::u16string(text), u"Ros");
    // Three entries have the indices 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(send(CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text)), CB_ERR);
    // Out of range clears the selection.
    EXPECT_EQ(send(CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(send(CB_SETCURSEL, 0, 0), 0);
    EXPECT_EQ(ItemText(dialog, cmb1), u"Win");
    // Nothing the program did is a user's selection change.
    EXPECT_EQ(Commands(Messages(dialog), cmb1, CBN_SELCHANGE), 0);
  });
}

TEST_F(LayerTest, ComboBoxKeysChangeTheSelection) {
  RunDialog(TestProc, [](HWND dialog) {
    for (const char16_t* entry : {u"Win", u"Ros", u"Wine"})
      SendDlgItemMessageW(dialog, cmb1, CB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(entry));
    // A selection made by the program sends no CBN_SELCHANGE, so the count of notifications starts
    // at 0.
    SendDlgItemMessageW(dialog, cmb1, CB_SETCURSEL, 0, 0);
    auto* combo = static_cast<QComboBox*>(Item(dialog, cmb1));
    ASSERT_EQ(dialog_test::FocusWidget(dialog), combo);
    struct Step {
      Qt::Key key;
      int selection;
    };
    // Every key notifies, even Down on the last entry.
    const Step steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2},
                          {Qt::Key_Down, 2}, {Qt::Key_Up, 1},
                          {Qt::Key_Home, 0}, {Qt::Key_End, 2}};
    int notified = 0;
    // Each key has to raise the total in the log by exactly one, so a missing or doubled
    // notification fails at the step that caused it. The third step keeps the selection at 2 and
    // still counts.
    for (const Step& step : steps) {
      QTest::keyClick(combo, step.key);
      notified++;
      EXPECT_EQ(SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0),
                step.selection);
      EXPECT_EQ(Commands(Messages(dialog), cmb1, CBN_SELCHANGE), notified);
    }
    // Space does not drop the list down.
    QTest::keyClick(combo, Qt::Key_Space);
    EXPECT_FALSE(combo->view()->isVisible());
    // The dropped-down list: the arrows move the selection, Enter closes
    // the list without ending the dialog.
    combo->showPopup();
    ASSERT_TRUE(WaitUntil([&] { return combo->view()->isVisible(); }));
    // Keys go to the view while the list is open. The last step left the selection at 2, so Up
    // leads to 1.
    QTest::keyClick(combo->view(), Qt::Key_Up);
    EXPECT_EQ(SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Commands(Messages(dialog), cmb1, CBN_SELCHANGE), notified + 1);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return !combo->view()->isVisible(); }));
    EXPECT_EQ(SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Commands(Messages(dialog), cmb1, CBN_SELCHANGE), notified + 1);
    // Had Return reached the dialog as well, it would have arrived as a command with IDOK and
    // ended the dialog.
    EXPECT_EQ(Commands(Messages(dialog), IDOK, BN_CLICKED), 0);
  });
}

TEST_F(LayerTest, ButtonsNotifyClicks) {
  std::vector<UINT> checked_when_notified;
  handler = [&](HWND dialog, UINT message, WPARAM wparam, LPARAM) -> INT_PTR {
    // The state is read during the notification, which is the moment a dialog procedure would use
    // it. Reading it after the click could not show whether the box changes before or after it
    // notifies.
    if (message == WM_COMMAND && LOWORD(wparam) == chx1)
      checked_when_notified.push_back(IsDlgButtonChecked(dialog, chx1));
    return -1;
  };
  RunDialog(TestProc, [&](HWND dialog) {
    HWND next = GetDlgItem(dialog, psh2);
    QTest::mouseClick(Item(dialog, psh2), Qt::LeftButton);
    std::vector<MessageRecord> log = Messages(dialog);
    ASSERT_EQ(Commands(log, psh2, BN_CLICKED), 1);
    EXPECT_EQ(log.back().lparam, reinterpret_cast<LPARAM>(next));
    // Space toggles the check box; BN_CLICKED sees the new state.
    QWidget* bold = Item(dialog, chx1);
    bold->setFocus();
    QTest::keyClick(bold, Qt::Key_Space);
    QTest::mouseClick(bold, Qt::LeftButton);
    // The key press checks the box and the mouse click unchecks it again, with one notification
    // for each.
    EXPECT_EQ(checked_when_notified,
              (std::vector<UINT>{BST_CHECKED, BST_UNCHECKED}));
    EXPECT_EQ(IsDlgButtonChecked(dialog, chx1), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, psh1), BST_UNCHECKED);
  });
}

TEST_F(LayerTest, CloseGoesThroughWmClose) {
  INT_PTR result = RunDialog(TestProc, [](HWND dialog) {
    glyphmere::testing::WidgetOf(dialog)->close();
    // The close request travels from Qt to WM_CLOSE, which the test procedure leaves alone, and
    // from there to a WM_COMMAND with IDCANCEL, for which it calls EndDialog. The checks after the
    // dialog verify both the result and that these two messages are the last in the log.
    WaitUntil([&] { return Commands(Messages(dialog), IDCANCEL, 0) > 0; });
  });
  EXPECT_EQ(result, IDCANCEL);
  std::vector<MessageRecord> log = glyphmere::testing::LastDialogMessages();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2].message, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(log.back().message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(log.back().wparam, MAKEWPARAM(IDCANCEL, 0));
  EXPECT_EQ(log.back().lparam, 0);
}

TEST_F(LayerTest, HandledCloseDoesNotCancel) {
  handler = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
    // TRUE marks the message as handled, so the step from WM_CLOSE to IDCANCEL is left out and the
    // dialog stays open.
    return message == WM_CLOSE ? TRUE : -1;
  };
  INT_PTR result = RunDialog(TestProc, [](HWND dialog) {
    QWidget* window = glyphmere::testing::WidgetOf(dialog);
    window->close();
    // A second way to close, with the key sent to a control instead of the window; it has to
    // arrive at the dialog as WM_CLOSE too.
    QTest::keyClick(Item(dialog, edt1), Qt::Key_F4, Qt::AltModifier);
    Settle();
    EXPECT_EQ(Count(dialog, WM_CLOSE), 2);
    EXPECT_EQ(Count(dialog, WM_COMMAND), 0);
    EXPECT_TRUE(window->isVisible());
  });
  // Nothing called EndDialog; the dialog ended because the test body returned.
  EXPECT_EQ(result, glyphmere::testing::kHookReturned);
}

TEST_F(LayerTest, HandlesThatAreNotWindowsFail) {
  HWND stale = nullptr, stale_item = nullptr;
  RunDialog(TestProc, [&](HWND dialog) {
    // Both handles are kept to be used after the dialog is gone, when they name windows that no
    // longer exist.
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
  // Four kinds of bad handle: a number not obtained from the layer, a closed dialog, a control of
  // that dialog, and null. Each function has to fail for all of them in the same way.
  for (HWND handle : {bogus, stale, stale_item, static_cast<HWND>(nullptr)}) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(handle));
    // The flag starts as TRUE and the text buffer below is not empty, so the checks prove that a
    // failing call writes FALSE and an empty string instead of leaving old values behind.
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
  }
  static int module;
  // Creation fails for two separate reasons here: first an owner that is not a window, then a
  // template number that does not exist. A null owner is allowed, so the second call fails for its
  // template alone.
  EXPECT_EQ(DialogBoxParamW(reinterpret_cast<HINSTANCE>(&module),
                            MAKEINTRESOURCEW(1), bogus, TestProc, 0),
            -1);
  EXPECT_EQ(DialogBoxParamW(reinterpret_cast<HINSTANCE>(&module),
                            MAKEINTRESOURCEW(77), nullptr, TestProc, 0),
            -1);
}

TEST_F(LayerTest, DamagedTemplateFailsWithoutAWindow) {
  // A header that promises one control and ends before it.
  const unsigned char bytes[] = {0x00, 0x00, 0xC0, 0x80, 0, 0, 0,  0,
                                 1,    0,    0,    0,    0, 0, 10, 0,
                                 10,   0,    0,    0,    0, 0, 0,  0};
  // Counts every message that reaches the procedure. Zero at the end means the template was
  // rejected before the dialog sent its first message.
  int calls = 0;
  handler = [&](HWND, UINT, WPARAM, LPARAM) -> INT_PTR {
    calls++;
    return -1;
  };
  EXPECT_EQ(glyphmere::testing::DialogBoxFromTemplate(bytes, sizeof bytes,
                                                      nullptr, TestProc, 0),
            -1);
  EXPECT_EQ(calls, 0);
}

TEST_F(LayerTest, NestedDialogRunsOnTopOfItsOwner) {
  INT_PTR inner = 0;
  bool in_inner = false;
  handler = [&](HWND dialog, UINT message, WPARAM wparam, LPARAM) -> INT_PTR {
    // Both dialogs use the same procedure and the same global handler, so the flag keeps a press
    // of psh1 in the inner dialog from opening a third one.
    if (message == WM_COMMAND && LOWORD(wparam) == psh1 && !in_inner) {
      in_inner = true;
      // The hook has to be registered before the inner dialog is created, as it applies to the
      // next dialog started. The outer dialog's own hook is running at this point.
      glyphmere::testing::RunInNextDialog([](HWND nested) {
        // Escape becomes IDCANCEL for the nested dialog, and the defaults end it with that value.
        QTest::keyClick(Item(nested, edt1), Qt::Key_Escape);
      });
      static int module;
      inner = DialogBoxParamW(reinterpret_cast<HINSTANCE>(&module),
                              MAKEINTRESOURCEW(1), dialog, TestProc, 0);
      // The owner is still alive and working.
      EXPECT_NE(GetDlgItem(dialog, edt1), nullptr);
      return TRUE;
    }
    return -1;
  };
  INT_PTR outer = RunDialog(TestProc, [](HWND dialog) {
    // The click does not return until the inner dialog has ended, because the handler runs the
    // inner modal loop inside it. The Return that follows therefore goes to the outer dialog and
    // ends it with IDOK.
    QTest::mouseClick(Item(dialog, psh1), Qt::LeftButton);
    QTest::keyClick(Item(dialog, edt1), Qt::Key_Return);
  });
  EXPECT_EQ(inner, IDCANCEL);
  EXPECT_EQ(outer, IDOK);
}

}  // namespace
