// WM_SIZE of the layer's dialogs: one report per change of size or kind,
// with the kind and size together; grown strips painted once, a shrink
// painting nothing; minimised 0 x 0 with no paint; restored and maximised
// with one paint each.
#include <dlgs.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/support.h"
#include "test_procedure.h"

namespace dialog_test {
namespace {

using glyphmere::testing::WaitUntil;
using support::Count;
using support::RunDialog;
using support::Settle;
using support::WaitForPaints;

using DialogSizeTest = LayerTest;

TEST_F(DialogSizeTest, SizeMessagesFollowTheWindow) {
  RunDialog(TestProc, [](HWND dialog) {
    auto sizes = [&] {
      std::vector<MessageRecord> result;
      for (const MessageRecord& r : Messages(dialog))
        if (r.message == WM_SIZE) result.push_back(r);
      return result;
    };
    auto paints = [&] { return Count(dialog, WM_PAINT); };
    auto info = [&] {
      glyphmere::testing::WindowInfo result;
      glyphmere::testing::GetWindowInfo(dialog, &result);
      return result;
    };
    Settle();
    ASSERT_EQ(sizes().size(), 1u);

    // Grown: the new strips are painted, once.
    int before = paints();
    ASSERT_TRUE(glyphmere::testing::ResizeClient(dialog, 500, 520));
    ASSERT_TRUE(WaitUntil([&] { return sizes().size() == 2; }));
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
    glyphmere::testing::ResizeClient(dialog, 400, 440);
    ASSERT_TRUE(WaitUntil([&] { return sizes().size() == 3; }));
    EXPECT_EQ(sizes().back().lparam, MAKELPARAM(400, 440));
    Settle();
    EXPECT_EQ(paints(), before);
    GetClientRect(dialog, &client);
    EXPECT_EQ(Show(client), Show({0, 0, 400, 440}));

    // Minimised: 0 x 0, an empty client area, and no paint even when asked.
    before = paints();
    ASSERT_TRUE(glyphmere::testing::Minimize(dialog));
    ASSERT_TRUE(WaitUntil([&] { return sizes().size() == 4; }));
    EXPECT_EQ(sizes().back().wparam, static_cast<WPARAM>(SIZE_MINIMIZED));
    EXPECT_EQ(sizes().back().lparam, MAKELPARAM(0, 0));
    EXPECT_TRUE(info().minimized);
    GetClientRect(dialog, &client);
    EXPECT_EQ(Show(client), Show({0, 0, 0, 0}));
    InvalidateRect(dialog, nullptr, TRUE);
    Settle();
    glyphmere::testing::CaptureWindow(dialog);
    EXPECT_EQ(paints(), before);
    // The surface keeps its size and pixels.
    EXPECT_EQ(glyphmere::testing::DialogSurface(dialog).width, 400);

    // Restored: the old size again, and one paint.
    ASSERT_TRUE(glyphmere::testing::Restore(dialog));
    ASSERT_TRUE(WaitUntil([&] { return sizes().size() == 5; }));
    EXPECT_EQ(sizes().back().wparam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(sizes().back().lparam, MAKELPARAM(400, 440));
    ASSERT_TRUE(WaitForPaints(dialog, before + 1));
    Settle();
    EXPECT_EQ(paints(), before + 1);
    EXPECT_FALSE(info().minimized);

    // Maximised: one WM_SIZE with the new size, one paint.
    before = paints();
    ASSERT_TRUE(glyphmere::testing::Maximize(dialog));
    ASSERT_TRUE(WaitUntil([&] {
      RECT r = info().rect;
      return r.right - r.left != 400;
    }));
    ASSERT_TRUE(WaitForPaints(dialog, before + 1));
    Settle();
    EXPECT_EQ(sizes().size(), 6u);
    RECT maximised = info().rect;
    EXPECT_TRUE(info().maximized);
    EXPECT_EQ(sizes().back().wparam, static_cast<WPARAM>(SIZE_MAXIMIZED));
    EXPECT_EQ(sizes().back().lparam,
              MAKELPARAM(maximised.right - maximised.left,
                         maximised.bottom - maximised.top));
    EXPECT_EQ(paints(), before + 1);
  });
}

}  // namespace
}  // namespace dialog_test
