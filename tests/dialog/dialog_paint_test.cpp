// Painting of the layer's dialogs: invalidations collect in one update
// region and make one WM_PAINT, BeginPaint reports and erases it, the
// surface the paints draw on is what the window shows, and a procedure
// that does not paint is not asked again.
#include <dlgs.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/extensions/surface_dc.h"
#include "test_procedure.h"

namespace dialog_test {
namespace {

using DialogPaintTest = LayerTest;

TEST_F(DialogPaintTest, InvalidationsBeforeAPaintMakeOnePaint) {
  RunDialog(TestProc, [](HWND dialog) {
    Settle();
    int paints = Count(dialog, WM_PAINT);
    ASSERT_EQ(paints, 1);
    RECT a = {10, 50, 20, 60}, b = {100, 200, 150, 210};
    InvalidateRect(dialog, &a, FALSE);
    InvalidateRect(dialog, &b, TRUE);
    InvalidateRect(dialog, nullptr, FALSE);
    ASSERT_TRUE(WaitForPaints(dialog, paints + 1));
    Settle();
    EXPECT_EQ(Count(dialog, WM_PAINT), paints + 1);
    // Focus changes and the caret make the toolkit repaint the window, and
    // showing it again presents the surface, but neither is a WM_PAINT.
    for (int i = 0; i < 6; i++) {
      glyphmere::testing::PressKey(glyphmere::testing::WaitForFocus(), VK_TAB);
      Settle();
    }
    glyphmere::testing::CaptureWindow(dialog);
    EXPECT_EQ(Count(dialog, WM_PAINT), paints + 1);
  });
}

TEST_F(DialogPaintTest, BeginPaintReportsAndErasesTheUpdateRegion) {
  std::vector<PAINTSTRUCT> paints;
  handler = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message != WM_PAINT) return -1;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    EXPECT_EQ(dc, paint.hdc);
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

    glyphmere::PixelSurface surface = glyphmere::testing::DialogSurface(dialog);
    ASSERT_EQ(surface.width, 438);
    ASSERT_EQ(surface.height, 490);
    auto pixel = [&](int x, int y) {
      return surface.pixels[y * surface.stride + x] & 0xFFFFFF;
    };
    // The dialog colour, COLOR_BTNFACE.
    EXPECT_EQ(pixel(0, 0), 0xF0F0F0u);
    EXPECT_EQ(pixel(437, 489), 0xF0F0F0u);
    const uint32_t marker = 0x123456;
    for (int i = 0; i < surface.height * surface.stride; i++)
      surface.pixels[i] = marker;

    // Two rectangles: one paint, their bounding box, erased.
    RECT a = {10, 50, 20, 60}, b = {100, 200, 150, 210};
    InvalidateRect(dialog, &a, FALSE);
    InvalidateRect(dialog, &b, TRUE);
    ASSERT_TRUE(WaitForPaints(dialog, 2));
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(Show(paints[1].rcPaint), Show({10, 50, 150, 210}));
    EXPECT_FALSE(paints[1].fErase);  // the dialog erased it already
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
    EXPECT_EQ(Show(paints[2].rcPaint), Show({400, 480, 438, 490}));
    EXPECT_EQ(pixel(437, 489), marker);

    // What the surface holds is what the window shows.
    glyphmere::testing::Image shown = glyphmere::testing::CaptureWindow(dialog);
    ASSERT_EQ(shown.width, 438);
    ASSERT_EQ(shown.height, 490);
    EXPECT_EQ(shown.At(437, 489), marker);
    EXPECT_EQ(shown.At(10, 50), 0xF0F0F0u);
    glyphmere::testing::Image copy = glyphmere::testing::CaptureSurface(dialog);
    ASSERT_EQ(copy.width, 438);
    EXPECT_EQ(copy.At(437, 489), marker);
    EXPECT_EQ(copy.At(10, 50), 0xF0F0F0u);

    // An update region outside the client area is none.
    RECT outside = {500, 500, 600, 600};
    InvalidateRect(dialog, &outside, TRUE);
    Settle();
    EXPECT_EQ(paints.size(), 3u);
  });
}

TEST_F(DialogPaintTest, UnhandledPaintIsValidatedByTheLayer) {
  int paint_messages = 0;
  handler = [&](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_PAINT) {
      paint_messages++;
      return FALSE;  // no BeginPaint
    }
    return -1;
  };
  RunDialog(TestProc, [&](HWND dialog) {
    Settle();
    EXPECT_EQ(paint_messages, 1);
    InvalidateRect(dialog, nullptr, TRUE);
    ASSERT_TRUE(
        glyphmere::testing::WaitUntil([&] { return paint_messages == 2; }));
    Settle();
    EXPECT_EQ(paint_messages, 2);
  });
}

}  // namespace
}  // namespace dialog_test
