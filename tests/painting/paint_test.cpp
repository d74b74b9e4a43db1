// The glyph view, pixel for pixel: the dialog's surface after a paint must
// equal the view built from FreeType's own rendering and the placement rules
// (expected_view.h), never from the painter's code.
#include <dlgs.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Glyphmere.h"
#include "dialog/dialog.h"
#include "dialog_testing.h"
#include "layer_testing.h"
#include "view_harness.h"

namespace {

using harness::ViewState;

class PaintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(test_faces::OpenFaces(harness::kDemoFonts));
  }
  static void TearDownTestSuite() { test_faces::CloseFaces(); }
};

struct PaintCase {
  const char* name;
  int width, height;  // client area
  ViewState state;
  // What the case is about, checked on FreeType's rendering so that the
  // case keeps testing it if the fonts change.
  bool (*precondition)(const expected::Glyph& glyph, int size);
};

bool Any(const expected::Glyph&, int) { return true; }
bool ZeroAdvance(const expected::Glyph& g, int) {
  return g.advance >> 6 == 0 && g.rows > 0;
}
bool NegativeLeft(const expected::Glyph& g, int) { return g.left < 0; }
bool BelowBaseline(const expected::Glyph& g, int) { return g.rows - g.top > 0; }
bool BaselineBelowArea(const expected::Glyph& g, int size) {
  // 490 high: the area ends at 400, the baseline is at 40 + size.
  return g.rendered && 40 + size > 400;
}

// Index of a code point in the character list.
int Index(WCHAR ch) {
  for (int i = 0; i < cchText; i++)
    if (szText[i] == ch) return i;
  return -1;
}

// Size 0 in the state means: the fitted size that resizing wrote.
std::vector<PaintCase> Cases() {
  return {
      {"standard start: Win, regular, U+05B0, fitted size",
       438,
       490,
       {0, false, 0},
       ZeroAdvance},
      {"zero advance mark gives a one-pixel blue line",
       438,
       490,
       {2, false, Index(0x05B8)},
       ZeroAdvance},
      {"negative bitmap_left under the outline",
       438,
       490,
       {0, false, Index(0x05B4)},
       NegativeLeft},
      {"ink below the baseline (final kaf)",
       438,
       490,
       {0, false, Index(0x05DA)},
       BelowBaseline},
      {"ink below the baseline (qof), Ros bold",
       438,
       490,
       {1, true, Index(0x05E7)},
       BelowBaseline},
      {"Win regular alef", 600, 500, {0, false, Index(0x05D0)}, Any},
      {"Win bold alef", 600, 500, {0, true, Index(0x05D0)}, Any},
      {"Ros regular alef", 600, 500, {1, false, Index(0x05D0)}, Any},
      {"Ros bold alef", 600, 500, {1, true, Index(0x05D0)}, Any},
      {"Wine regular alef", 600, 500, {2, false, Index(0x05D0)}, Any},
      {"Wine bold alef", 600, 500, {2, true, Index(0x05D0)}, Any},
      {"typed size larger than the area",
       438,
       490,
       {0, false, Index(0x05E9), true, 600},
       BaselineBelowArea},
      {"last character, small typed size",
       438,
       490,
       {2, true, 51, true, 9},
       Any},
      {"wide window: height decides the size",
       1200,
       300,
       {1, false, Index(0x05DC)},
       Any},
  };
}

TEST_F(PaintTest, SurfaceEqualsTheViewBuiltFromFreeType) {
  for (const PaintCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.state.character, 0);
    expected::Image actual;
    int size = 0;
    int live_before = -1, live_after = -2;
    harness::WithDialog([&](HWND dialog) {
      // Objects of the dialog's own (its font) are alive throughout.
      live_before = glyphmere::testing::LiveGdiObjects();
      harness::Show(dialog, c.width, c.height, c.state);
      size = int(GetDlgItemInt(dialog, edt1, nullptr, TRUE));
      actual = harness::Capture(dialog);
      live_after = glyphmere::testing::LiveGdiObjects();
    });
    if (!c.state.typed_size) {
      // The fitted size, worked out by hand from the client area.
      int area_left = c.width / 5;
      int area_bottom = c.height - (c.height - 40) / 5;
      int w = c.width - area_left, h = area_bottom - 40;
      ASSERT_EQ(size, w < h ? w : h);
    }
    expected::Glyph glyph =
        expected::RenderGlyph(harness::kDemoFonts[c.state.source][c.state.bold],
                              size, uint16_t(szText[c.state.character]));
    ASSERT_TRUE(glyph.rendered);
    ASSERT_TRUE(c.precondition(glyph, size))
        << "size " << size << " rendered " << glyph.rendered;
    EXPECT_EQ(
        expected::FirstDifference(
            actual, expected::ExpectedView(c.width, c.height, size, glyph)),
        "");
    EXPECT_EQ(live_after, live_before) << "a paint left graphics objects alive";
  }
}

// Fonts made for the cases the demo fonts do not have: a glyph reaching
// above the advance box and below the baseline, and a 1-bit strike.
class FixturePaintTest : public ::testing::Test {
 protected:
  static std::string Fixture(const char* name) {
    return std::string(GLYPHMERE_FIXTURE_DIR) + "/" + name;
  }
  void Open(const std::string& file) {
    const char* f = file.c_str();
    const char* const files[3][2] = {{f, f}, {f, f}, {f, f}};
    ASSERT_TRUE(test_faces::OpenFaces(files));
  }
};

TEST_F(FixturePaintTest, SurfaceEqualsTheViewBuiltFromFreeType) {
  struct {
    const char* name;
    const char* font;
    ViewState state;  // .character holds the code point
    bool (*precondition)(const expected::Glyph& glyph, int size);
  } cases[] = {
      {"ink above the box and below the baseline",
       "tall-glyph.ttf",
       {0, false, 0x05D0},
       [](const expected::Glyph& g, int size) {
         return g.top > size && g.rows - g.top > 0;
       }},
      {"1-bit strike drawn as gray 0 and 255",
       "bitmap-strike.ttf",
       {0, false, 0x05D0, true, 12},
       [](const expected::Glyph& g, int) {
         for (uint8_t v : g.coverage)
           if (v != 0 && v != 255) return false;
         return g.width == 11 && g.rows == 6;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(Fixture(c.font));
    ViewState state = c.state;
    state.character = Index(WCHAR(c.state.character));
    ASSERT_GE(state.character, 0);
    expected::Image actual;
    int size = 0;
    harness::WithDialog([&](HWND dialog) {
      harness::Show(dialog, 438, 490, state);
      size = int(GetDlgItemInt(dialog, edt1, nullptr, TRUE));
      actual = harness::Capture(dialog);
    });
    expected::Glyph glyph = expected::RenderGlyph(Fixture(c.font), size,
                                                  uint16_t(c.state.character));
    ASSERT_TRUE(glyph.rendered);
    ASSERT_TRUE(c.precondition(glyph, size));
    EXPECT_EQ(expected::FirstDifference(
                  actual, expected::ExpectedView(438, 490, size, glyph)),
              "");
    test_faces::CloseFaces();
  }
}

// The three sources at one character and size put their pen origin at the
// same place: the box's top-left corner is blue in all of them.
TEST_F(PaintTest, SourcesShareThePenOrigin) {
  std::vector<expected::Image> views;
  harness::WithDialog([&](HWND dialog) {
    for (int source = 0; source < 3; source++) {
      harness::Show(dialog, 500, 500, {source, false, Index(0x05D1)});
      views.push_back(harness::Capture(dialog));
    }
  });
  ASSERT_EQ(views.size(), 3u);
  // 500 x 500: area (100, 40, 500, 408), fitted size 368, baseline at 408.
  for (const expected::Image& view : views) {
    EXPECT_EQ(view.At(100, 40), expected::kBlue);
    EXPECT_EQ(view.At(100, 407), expected::kBlue);
  }
}

bool IsBackground(const expected::Image& image, int x, int y) {
  return image.At(x, y) == expected::kBackground;
}

// A size FreeType cannot render (negative sizes arrive as 65535 px): after a
// normal paint, the next one shows only the notice in the drawing area; no
// box, outline or glyph of the earlier paint remains.
TEST_F(PaintTest, UnrenderableSizeShowsTheNoticeAndNothingStale) {
  expected::Image before, after;
  int live_before = -1, live_after = -2;
  testing::internal::CaptureStdout();
  harness::WithDialog([&](HWND dialog) {
    live_before = glyphmere::testing::LiveGdiObjects();
    harness::Show(dialog, 438, 490, {2, false, Index(0x05DC)});
    before = harness::Capture(dialog);
    harness::Apply(dialog, {2, false, Index(0x05DC), true, -5});
    after = harness::Capture(dialog);
    live_after = glyphmere::testing::LiveGdiObjects();
  });
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("FT_Render_Glyph"), std::string::npos) << out;
  EXPECT_EQ(live_after, live_before);

  // The earlier paint drew white and blue; none of it may be left.
  int dark = 0;
  for (int y = 0; y < after.height; y++)
    for (int x = 0; x < after.width; x++) {
      uint32_t p = after.At(x, y);
      ASSERT_NE(p, expected::kWhite) << x << "," << y;
      ASSERT_NE(p, expected::kBlue) << x << "," << y;
      bool in_area = x >= 438 / 5 && y >= 40;
      if (!in_area) {
        ASSERT_TRUE(IsBackground(after, x, y)) << x << "," << y;
      }
      uint32_t r = p >> 16;
      if (r < 0x80) dark++;
    }
  EXPECT_GT(dark, 20) << "the notice's text is missing";
  EXPECT_NE(expected::FirstDifference(before, after), "");
}

// A pen or memory device context that cannot be created: nothing is drawn
// and nothing stays alive.
TEST_F(PaintTest, FailedObjectCreationDrawsNothing) {
  using glyphmere::testing::GdiFault;
  struct {
    const char* name;
    GdiFault fault;
    bool draws_box;
  } cases[] = {{"pen", GdiFault::kCreatePen, false},
               {"memory DC", GdiFault::kCreateCompatibleDC, false},
               {"glyph image", GdiFault::kCreateDIBSection, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expected::Image view;
    int live_before = -1, live_after = -2;
    harness::WithDialog([&](HWND dialog) {
      live_before = glyphmere::testing::LiveGdiObjects();
      harness::Show(dialog, 438, 490, {0, false, Index(0x05D0)});
      glyphmere::testing::FailGdiCreation(c.fault);
      harness::RepaintNow(dialog);
      glyphmere::testing::ClearGdiFaults();
      view = harness::Capture(dialog);
      live_after = glyphmere::testing::LiveGdiObjects();
    });
    EXPECT_EQ(live_after, live_before);
    if (!c.draws_box) {
      EXPECT_EQ(expected::FirstDifference(view, expected::BlankView(438, 490)),
                "");
    } else {
      // Box and outline without the glyph: the glyph's ink is missing.
      expected::Glyph glyph =
          expected::RenderGlyph(harness::kDemoFonts[0][0], 351, 0x05D0);
      glyph.coverage.assign(glyph.coverage.size(), 0);
      glyph.width = glyph.rows = 0;
      EXPECT_EQ(expected::FirstDifference(
                    view, expected::ExpectedView(438, 490, 351, glyph)),
                "");
    }
  }
}

// Many paints through every source, weight, character and a spread of sizes
// up to 2000 px leave no graphics object alive.
TEST_F(PaintTest, ManyPaintsLeaveNoObjectAlive) {
  const int sizes[] = {0,   1,   2,   3,   5,   7,    9,   12,  16,
                       20,  24,  30,  40,  50,  64,   80,  100, 128,
                       180, 256, 351, 500, 700, 1300, 2000};
  int live_before = -1, live_after = -2;
  testing::internal::CaptureStdout();
  harness::WithDialog([&](HWND dialog) {
    live_before = glyphmere::testing::LiveGdiObjects();
    harness::Show(dialog, 438, 490, {0, false, 0});
    glyphmere::PixelSurface surface = glyphmere::testing::DialogSurface(dialog);
    for (int i = 0; i < 10000; i++) {
      ViewState state{i % 3, (i / 3) % 2 == 1, (i * 7) % cchText, true,
                      sizes[i % (sizeof sizes / sizeof *sizes)]};
      harness::SetControls(dialog, state);
      // The painter alone, on the window's surface, without the toolkit's
      // repaint around it.
      HDC dc = glyphmere::CreateSurfaceDC(surface);
      DoPaint(dialog, dc);
      glyphmere::DeleteSurfaceDC(dc);
    }
    live_after = glyphmere::testing::LiveGdiObjects();
  });
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(live_after, live_before);
}

}  // namespace
