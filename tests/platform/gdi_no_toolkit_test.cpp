// DrawTextW before the toolkit has started: text needs the toolkit's fonts,
// so the call fails (returns 0) and draws nothing, while the rest of the
// graphics subset works. This program never starts the toolkit, so the case
// holds whatever order the tests run in.
#include <gtest/gtest.h>
#include <windows.h>

#include "layer_testing.h"
#include "platform/canvas.h"

namespace glyphmere_test {
namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

TEST(DrawTextWithoutToolkit, FailsAndDrawsNothing) {
  Canvas canvas(40, 20, kWhite);
  HFONT font = glyphmere::CreateFontObject("DejaVu Sans", 16, 400);
  HGDIOBJ previous = SelectObject(canvas.dc(), font);
  RECT rect = {0, 0, 40, 20};
  for (UINT format : {UINT{DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX},
                      UINT{DT_CENTER | DT_VCENTER | DT_SINGLELINE}}) {
    EXPECT_EQ(DrawTextW(canvas.dc(), u"Hello", -1, &rect, format), 0)
        << "format " << format;
  }
  // The same surface takes other drawing: the canvas is live.
  RECT corner = {0, 0, 1, 1};
  EXPECT_NE(FillRect(canvas.dc(), &corner, (HBRUSH)(COLOR_BTNFACE + 1)), 0);
  EXPECT_EQ(canvas.at(0, 0), 0x00F0F0F0u);
  for (int y = 0; y < canvas.height(); y++)
    for (int x = 0; x < canvas.width(); x++)
      if (x != 0 || y != 0) {
        EXPECT_EQ(canvas.at(x, y), kWhite) << "at " << x << ", " << y;
      }
  EXPECT_TRUE(canvas.GuardIntact());
  SelectObject(canvas.dc(), previous);
  EXPECT_TRUE(DeleteObject(font));
}

}  // namespace
}  // namespace glyphmere_test
