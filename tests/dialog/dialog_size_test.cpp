// WM_SIZE of the layer's dialogs: one report per change of size or kind,
// with the kind and size together; grown strips painted once, a shrink
// painting nothing; minimised 0 x 0 with no paint; restored and maximised
// with one paint each.
#include <dlgs.h>
#include <gtest/gtest.h>

#include <vector>

#include "test_procedure.h"

namespace dialog_test {
namespace {

using DialogSizeTest = LayerTest;

// One change of the window by the user and what the procedure must see: one
// WM_SIZE of the new kind and size (-1: the size the maximised window got),
// and the paints that follow it.
struct SizeStep {
  const char* name;
  bool (*change)(HWND dialog);
  WPARAM kind;
  int width, height;
  int paints;
};

// clang-format off
const SizeStep kSizeSteps[] = {
    {"grown: the new strips are painted, once",            [](HWND d) { return glyphmere::testing::ResizeClient(d, 500, 520); }, SIZE_RESTORED,  500, 520, 1},
    {"shrunk: nothing new to show, so no paint",           [](HWND d) { return glyphmere::testing::ResizeClient(d, 400, 440); }, SIZE_RESTORED,  400, 440, 0},
    {"minimised: 0 x 0, no paint even when asked",         glyphmere::testing::Minimize,                                         SIZE_MINIMIZED, 0,   0,   0},
    {"restored: the old size again, and one paint",        glyphmere::testing::Restore,                                          SIZE_RESTORED,  400, 440, 1},
    {"maximised: one WM_SIZE with the new size, one paint", glyphmere::testing::Maximize,                                        SIZE_MAXIMIZED, -1,  -1,  1},
};
// clang-format on

TEST_F(DialogSizeTest, SizeMessagesFollowTheWindow) {
  RunDialog(TestProc, [](HWND dialog) {
    auto sizes = [&] {
      std::vector<MessageRecord> result;
      for (const MessageRecord& r : Messages(dialog))
        if (r.message == WM_SIZE) result.push_back(r);
      return result;
    };
    auto paints = [&] { return Count(dialog, WM_PAINT); };
    Settle();
    ASSERT_EQ(sizes().size(), 1u);
    for (const SizeStep& step : kSizeSteps) {
      SCOPED_TRACE(step.name);
      size_t reports = sizes().size();
      int before = paints();
      ASSERT_TRUE(step.change(dialog));
      ASSERT_TRUE(WaitUntil([&] { return sizes().size() == reports + 1; }));
      if (step.paints > 0) {
        ASSERT_TRUE(WaitForPaints(dialog, before + step.paints));
      }
      Settle();
      WindowInfo info;
      ASSERT_TRUE(glyphmere::testing::GetWindowInfo(dialog, &info));
      RECT client;
      GetClientRect(dialog, &client);
      int width = step.width, height = step.height;
      if (width < 0) {
        width = info.rect.right - info.rect.left;
        height = info.rect.bottom - info.rect.top;
        EXPECT_NE(width, 400) << "the window did not grow";
      }
      EXPECT_EQ(sizes().size(), reports + 1);
      EXPECT_EQ(sizes().back().wparam, step.kind);
      EXPECT_EQ(sizes().back().lparam, MAKELPARAM(width, height));
      EXPECT_EQ(Show(client), Show({0, 0, width, height}));
      EXPECT_EQ(paints(), before + step.paints);
      EXPECT_EQ(info.minimized, step.kind == SIZE_MINIMIZED);
      EXPECT_EQ(info.maximized, step.kind == SIZE_MAXIMIZED);
      if (step.kind == SIZE_MINIMIZED) {
        // Asked to paint while minimised, the dialog waits for the restore;
        // its surface keeps its size and pixels meanwhile.
        InvalidateRect(dialog, nullptr, TRUE);
        Settle();
        glyphmere::testing::CaptureWindow(dialog);
        EXPECT_EQ(paints(), before);
        EXPECT_EQ(glyphmere::testing::DialogSurface(dialog).width, 400);
      }
    }
  });
}

}  // namespace
}  // namespace dialog_test
