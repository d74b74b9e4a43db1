// DrawTextW with the toolkit started: text lands inside its rectangle only,
// lines stack one font height apart (so the returned height counts lines),
// colours and the background mode apply, every kind of target takes text,
// and threads drawing at once each get the pixels the main thread gets.
// gdi_no_toolkit_test.cpp has DrawTextW before the toolkit starts.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "layer_testing.h"
#include "platform/canvas.h"
#include "surface_dc.h"

namespace glyphmere_test {
namespace {

using glyphmere::testing::LiveGdiObjects;

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr UINT kNotice = DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX;

bool IsDark(uint32_t pixel) {
  return ((pixel >> 16) & 0xFF) < 128 && ((pixel >> 8) & 0xFF) < 128 &&
         (pixel & 0xFF) < 128;
}

bool Inside(const RECT& rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

class DrawTextWithToolkit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { glyphmere::testing::StartToolkit(); }
  void SetUp() override {
    font_ = glyphmere::CreateFontObject("DejaVu Sans", 16, 400);
    ASSERT_NE(font_, nullptr);
  }
  void TearDown() override {
    EXPECT_TRUE(DeleteObject(font_));
    EXPECT_EQ(LiveGdiObjects(), 0);
  }

  // Draws `text` on `dc` with the test font and returns DrawTextW's result.
  int Draw(HDC dc, const char16_t* text, RECT rect, UINT format = kNotice) {
    HGDIOBJ previous = SelectObject(dc, font_);
    int height = DrawTextW(dc, text, -1, &rect, format);
    SelectObject(dc, previous);
    return height;
  }

  HFONT font_ = nullptr;
};

// DT_CALCRECT lays the text out without drawing and gives its rectangle:
// the text drawn in exactly that rectangle has every pixel it has in one
// with room to spare, and a one-line text's rectangle is a line high.
TEST_F(DrawTextWithToolkit, CalculatedRectangleHoldsTheWholeText) {
  const char16_t* texts[] = {u"7.180 missing", u"67.333 missing", u"W",
                             u"Ros \u2206 Win"};
  const UINT line = DT_CENTER | DT_SINGLELINE | DT_NOPREFIX;
  for (const char16_t* text : texts) {
    SCOPED_TRACE(::testing::PrintToString(std::u16string(text)));
    Canvas untouched(200, 40, kWhite);
    RECT calc = {20, 10, 20, 10};
    int height = Draw(untouched.dc(), text, calc, line | DT_CALCRECT);
    HGDIOBJ previous = SelectObject(untouched.dc(), font_);
    DrawTextW(untouched.dc(), text, -1, &calc, line | DT_CALCRECT);
    SelectObject(untouched.dc(), previous);
    for (int y = 0; y < untouched.height(); y++)
      for (int x = 0; x < untouched.width(); x++)
        ASSERT_EQ(untouched.at(x, y), kWhite) << "drawn at " << x << ", " << y;
    EXPECT_EQ(calc.left, 20);
    EXPECT_EQ(calc.top, 10);
    EXPECT_GT(calc.right, calc.left);
    EXPECT_EQ(calc.bottom - calc.top, height);

    // The same text centred in a rectangle of its own width, and left-aligned
    // at the same place in a wide one, draw the same pixels.
    Canvas fitted(200, 40, kWhite), wide(200, 40, kWhite);
    SetBkMode(fitted.dc(), TRANSPARENT);
    SetBkMode(wide.dc(), TRANSPARENT);
    Draw(fitted.dc(), text, calc, line);
    Draw(wide.dc(), text, {calc.left, calc.top, 200, calc.bottom},
         DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    int dark = 0;
    for (int y = 0; y < fitted.height(); y++)
      for (int x = 0; x < fitted.width(); x++) {
        ASSERT_EQ(fitted.at(x, y), wide.at(x, y)) << x << ", " << y;
        dark += IsDark(fitted.at(x, y));
      }
    EXPECT_GT(dark, 0);
  }
}

TEST_F(DrawTextWithToolkit, DrawsDarkTextInsideTheRectangleOnly) {
  struct Case {
    const char* name;
    RECT rect;
  };
  const Case cases[] = {
      {"room to spare", {10, 5, 110, 35}},
      {"rectangle smaller than the text", {20, 8, 34, 16}},
      {"rectangle over the surface's corner", {-10, -6, 30, 12}},
  };
  for (const Case& c : cases) {
    Canvas canvas(120, 40, kWhite);
    SetBkMode(canvas.dc(), TRANSPARENT);
    int height = Draw(canvas.dc(), u"Hello, glyphs", c.rect);
    EXPECT_GT(height, 0) << c.name;
    int dark = 0;
    for (int y = 0; y < canvas.height(); y++) {
      for (int x = 0; x < canvas.width(); x++) {
        uint32_t pixel = canvas.at(x, y);
        EXPECT_EQ(pixel >> 24, 0u)
            << c.name << ": top byte at " << x << ", " << y;
        if (!Inside(c.rect, x, y)) {
          EXPECT_EQ(pixel, kWhite)
              << c.name << ": outside at " << x << ", " << y;
        }
        dark += IsDark(pixel);
      }
    }
    EXPECT_GT(dark, 0) << c.name;
    EXPECT_TRUE(canvas.GuardIntact()) << c.name;
  }
}

TEST_F(DrawTextWithToolkit, AnyRectangleIsSafe) {
  struct Case {
    const char* name;
    RECT rect;
    UINT format;
    bool untouched;  // the rectangle misses the surface
  };
  const Case cases[] = {
      {"the whole integer range",
       {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
       kNotice,
       false},
      {"centred in the whole range",
       {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
       DT_CENTER | DT_VCENTER | DT_SINGLELINE,
       false},
      {"inverted", {50, 30, 10, 5}, kNotice, true},
      {"far outside", {100000, 100000, 100100, 100100}, kNotice, true},
  };
  for (const Case& c : cases) {
    Canvas canvas(40, 20, kWhite);
    Draw(canvas.dc(), u"Hello", c.rect, c.format);
    EXPECT_TRUE(canvas.GuardIntact()) << c.name;
    if (c.untouched) {
      for (int y = 0; y < canvas.height(); y++)
        for (int x = 0; x < canvas.width(); x++)
          EXPECT_EQ(canvas.at(x, y), kWhite) << c.name;
    }
  }
}

TEST_F(DrawTextWithToolkit, HeightCountsLinesOfOneFontHeight) {
  Canvas canvas(200, 200, kWhite);
  int one_line = Draw(canvas.dc(), u"Hello", {0, 0, 200, 200});
  ASSERT_GT(one_line, 0);
  struct Case {
    const char* name;
    const char16_t* text;
    int width;
    UINT format;
    int lines;
  };
  const Case cases[] = {
      {"words that fit one line", u"Hello world", 200, kNotice, 1},
      {"one word per line in a narrow rectangle", u"Hello world again", 50,
       kNotice, 3},
      {"a line feed", u"Hello\nworld", 200, kNotice, 2},
      {"carriage return and line feed", u"Hello\r\nworld", 200, kNotice, 2},
      {"an empty line between", u"Hello\n\nworld", 200, kNotice, 3},
      {"no word breaks without DT_WORDBREAK", u"Hello world again", 50,
       DT_LEFT | DT_TOP | DT_NOPREFIX, 1},
      {"line breaks ignored on a single line", u"Hello\nworld", 200,
       DT_SINGLELINE | DT_NOPREFIX, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Draw(canvas.dc(), c.text, {0, 0, c.width, 200}, c.format),
              c.lines * one_line)
        << c.name;
  }
}

TEST_F(DrawTextWithToolkit, TextColourAndBackgroundMode) {
  struct Case {
    const char* name;
    int mode;
    COLORREF color;
  };
  const Case cases[] = {
      {"black, transparent", TRANSPARENT, RGB(0, 0, 0)},
      {"black, opaque", OPAQUE, RGB(0, 0, 0)},
      {"red, transparent", TRANSPARENT, RGB(255, 0, 0)},
  };
  const uint32_t kCanvas = 0x00808080;
  for (const Case& c : cases) {
    Canvas canvas(120, 30, kCanvas);
    SetBkMode(canvas.dc(), c.mode);
    SetTextColor(canvas.dc(), c.color);
    ASSERT_GT(Draw(canvas.dc(), u"Hello", {2, 2, 118, 28}), 0) << c.name;
    int white = 0, changed = 0, reddish = 0;
    for (int y = 0; y < canvas.height(); y++) {
      for (int x = 0; x < canvas.width(); x++) {
        uint32_t p = canvas.at(x, y);
        if (p == kCanvas) continue;
        changed++;
        white += p == kWhite;
        uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        reddish += r > g && g == b;
      }
    }
    EXPECT_GT(changed, 0) << c.name;
    // Opaque text fills its box with the background colour (white) first.
    if (c.mode == OPAQUE) {
      EXPECT_GT(white, 0) << c.name;
    } else {
      EXPECT_EQ(white, 0) << c.name;
    }
    if (c.color == RGB(255, 0, 0)) {
      EXPECT_EQ(reddish, changed) << c.name << ": every inked pixel is red";
    } else {
      EXPECT_EQ(reddish, 0) << c.name;
    }
  }
}

TEST_F(DrawTextWithToolkit, TheDefaultFontDrawsToo) {
  Canvas canvas(120, 40, kWhite);
  RECT rect = {0, 0, 120, 40};
  EXPECT_GT(DrawTextW(canvas.dc(), u"Hello", -1, &rect, kNotice), 0);
  int dark = 0;
  for (int y = 0; y < canvas.height(); y++)
    for (int x = 0; x < canvas.width(); x++) dark += IsDark(canvas.at(x, y));
  EXPECT_GT(dark, 0);
}

TEST_F(DrawTextWithToolkit, DIBSectionsTakeTextInTheirOwnFormat) {
  struct Case {
    const char* name;
    int height;  // negative: top-down
    int bpp;
  };
  const Case cases[] = {
      {"8-bit gray, top-down", -30, 8},
      {"8-bit gray, bottom-up", 30, 8},
      {"32-bit, top-down", -30, 32},
      {"32-bit, bottom-up", 30, 32},
  };
  const int kWidth = 90, kRows = 30;
  const RECT rect = {5, 4, 80, 26};
  for (const Case& c : cases) {
    DibInfo info = MakeDibInfo(kWidth, c.height, c.bpp);
    SetGrayTable(&info);
    void* bits = nullptr;
    HBITMAP image = CreateDib(info, &bits);
    ASSERT_NE(image, nullptr) << c.name;
    int stride = c.bpp == 8 ? (kWidth + 3) / 4 * 4 : kWidth * 4;
    std::memset(bits, 0xFF, static_cast<size_t>(stride) * kRows);
    MemoryDC memory(image);
    HDC dc = memory.dc();
    SetBkMode(dc, TRANSPARENT);
    EXPECT_GT(Draw(dc, u"Hello", rect), 0) << c.name;

    int dark = 0;
    for (int y = 0; y < kRows; y++) {
      int memory_row = c.height < 0 ? y : kRows - 1 - y;
      const BYTE* row = static_cast<const BYTE*>(bits) + memory_row * stride;
      for (int x = 0; x < kWidth; x++) {
        // The darkness of the pixel: its byte, or its green channel.
        BYTE level = c.bpp == 8 ? row[x] : row[4 * x + 1];
        if (!Inside(rect, x, y)) {
          EXPECT_EQ(level, 0xFF) << c.name << ": outside at " << x << ", " << y;
        }
        dark += level < 128;
      }
    }
    EXPECT_GT(dark, 0) << c.name;
  }
}

// Once the toolkit runs, any thread may draw text on surfaces of its own:
// several threads drawing at once, each on its own surfaces with its own
// DCs and one font object shared by all, get for every text exactly the
// pixels the main thread gets for it alone, over a background with a
// pattern that the text's edges blend with, and write nothing outside the
// surface.
TEST_F(DrawTextWithToolkit, ThreadsDrawWhatTheMainThreadDraws) {
  struct Case {
    const char* name;
    const char16_t* text;
    RECT rect;
    UINT format;
  };
  // clang-format off
  const Case cases[] = {
      {"centred figure", u"0.123 moved", {4, 30, 116, 46}, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX},
      {"word-wrapped name", u"U+05B0 HEBREW POINT SHEVA", {2, 2, 90, 60}, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX},
      {"over the surface's corner", u"Ros \u2206 Win", {-7, -5, 60, 12}, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX},
      {"clipped by a small rectangle", u"oversized", {50, 20, 71, 29}, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX},
      {"prefix and two lines", u"&Size\r\nBold", {10, 10, 110, 60}, DT_LEFT | DT_TOP},
  };
  // clang-format on
  constexpr int kWidth = 120, kHeight = 64;
  constexpr int kThreads = 6;
  constexpr int kRounds = 15;
  // A background of stripes, so that blending with it shows.
  auto paint = [](Canvas* canvas) {
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
        canvas->at(x, y) = (x / 3 + y / 2) % 2 ? 0x00F0F0F0 : 0x002060A0;
  };
  auto draw = [&](Canvas* canvas, const Case& c) {
    paint(canvas);
    SetBkMode(canvas->dc(), TRANSPARENT);
    SetTextColor(canvas->dc(), RGB(0, 0, 0));
    Draw(canvas->dc(), c.text, c.rect, c.format);
  };
  std::vector<std::vector<uint32_t>> expected;
  for (const Case& c : cases) {
    Canvas canvas(kWidth, kHeight, 0);
    draw(&canvas, c);
    std::vector<uint32_t> pixels;
    int changed = 0;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) {
        pixels.push_back(canvas.at(x, y));
        changed += canvas.at(x, y) !=
                   ((x / 3 + y / 2) % 2 ? 0x00F0F0F0u : 0x002060A0u);
      }
    ASSERT_GT(changed, 5) << c.name << ": the main thread drew no text";
    expected.push_back(pixels);
  }

  // differs[thread][case]: pixels that were not the main thread's.
  std::vector<std::vector<int>> differs(kThreads,
                                        std::vector<int>(std::size(cases), 0));
  std::vector<int> guards(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; round++)
        for (size_t i = 0; i < std::size(cases); i++) {
          // Each thread starts at another case, so that different texts
          // are laid out at the same time.
          size_t k = (i + t) % std::size(cases);
          Canvas canvas(kWidth, kHeight, 0);
          draw(&canvas, cases[k]);
          for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
              differs[t][k] += canvas.at(x, y) != expected[k][y * kWidth + x];
          guards[t] += !canvas.GuardIntact();
        }
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; t++) {
    for (size_t k = 0; k < std::size(cases); k++)
      EXPECT_EQ(differs[t][k], 0) << "thread " << t << ", " << cases[k].name;
    EXPECT_EQ(guards[t], 0) << "thread " << t << " wrote outside a surface";
  }
}

}  // namespace
}  // namespace glyphmere_test
