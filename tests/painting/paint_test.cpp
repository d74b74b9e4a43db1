// The glyph view, pixel for pixel: the program's dialog is driven through
// its own handlers (support::ApplyState), and the surface it painted must
// equal the view built from FreeType's own rendering and the placement rules
// (expected_view.h), never from the painter's code. Pixels a repaint forgot
// to erase fail the comparison.
#include <dlgs.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Glyphmere.h"
#include "dialog/dialog.h"
#include "expected_view.h"
#include "platform/extensions/surface_dc.h"
#include "support/support.h"

namespace {

using expected::Image;
using glyphmere::testing::LiveGdiObjects;
using support::CharacterIndex;
using support::ViewState;

class PaintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(support::OpenFaces(support::DemoFonts()));
  }
  static void TearDownTestSuite() { support::CloseFaces(); }
};

int SizeBox(HWND dialog) {
  return static_cast<int>(GetDlgItemInt(dialog, edt1, nullptr, TRUE));
}

// What the program's dialog showed after it was given a client area and
// brought through `states` one after the other, each over the view of the
// one before.
struct Outcome {
  bool shown = false;
  int size = 0;  // the size box at the end
  Image view;
  int leaked = 0;  // graphics objects the paints left alive
};

Outcome PaintStates(int width, int height,
                    std::initializer_list<ViewState> states) {
  Outcome outcome;
  support::WithProgramDialog([&](HWND dialog) {
    // Objects of the dialog's own (its font) are alive throughout.
    int live_before = LiveGdiObjects();
    outcome.shown = support::ResizeView(dialog, width, height);
    for (const ViewState& state : states) support::ApplyState(dialog, state);
    outcome.size = SizeBox(dialog);
    outcome.view = glyphmere::testing::CaptureSurface(dialog);
    outcome.leaked = LiveGdiObjects() - live_before;
  });
  return outcome;
}

// The view the last state must give at the size the program ended with.
void ExpectViewOf(const Outcome& outcome, const std::string& font,
                  WCHAR character, int width, int height,
                  bool (*precondition)(const expected::Glyph&, int)) {
  ASSERT_TRUE(outcome.shown);
  expected::Glyph glyph =
      expected::RenderGlyph(font, outcome.size, uint16_t(character));
  ASSERT_TRUE(glyph.rendered);
  ASSERT_TRUE(precondition(glyph, outcome.size))
      << "size " << outcome.size << " rendered " << glyph.rendered;
  EXPECT_EQ(expected::FirstDifference(
                outcome.view,
                expected::ExpectedView(width, height, outcome.size, glyph)),
            "");
  EXPECT_EQ(outcome.leaked, 0) << "a paint left graphics objects alive";
}

const std::string& DemoFont(const ViewState& state) {
  return support::DemoFonts().files[state.source][state.bold];
}

// What a case is about, checked on FreeType's rendering so that the case
// keeps testing it if the fonts change.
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

struct PaintCase {
  const char* name;
  int width, height;  // client area
  ViewState state;    // without a typed size: the size the program fitted
  bool (*precondition)(const expected::Glyph& glyph, int size);
};

std::vector<PaintCase> Cases() {
  const int alef = CharacterIndex(0x05D0);
  // clang-format off
  return {
      {"standard start: Win, regular, U+05B0, fitted size", 438, 490, {0, false, 0}, ZeroAdvance},
      {"zero advance mark gives a one-pixel blue line", 438, 490, {2, false, CharacterIndex(0x05B8)}, ZeroAdvance},
      {"negative bitmap_left under the outline", 438, 490, {0, false, CharacterIndex(0x05B4)}, NegativeLeft},
      {"ink below the baseline (final kaf)", 438, 490, {0, false, CharacterIndex(0x05DA)}, BelowBaseline},
      {"ink below the baseline (qof), Ros bold", 438, 490, {1, true, CharacterIndex(0x05E7)}, BelowBaseline},
      {"Win regular alef", 600, 500, {0, false, alef}, Any},
      {"Win bold alef", 600, 500, {0, true, alef}, Any},
      {"Ros regular alef", 600, 500, {1, false, alef}, Any},
      {"Ros bold alef", 600, 500, {1, true, alef}, Any},
      {"Wine regular alef", 600, 500, {2, false, alef}, Any},
      {"Wine bold alef", 600, 500, {2, true, alef}, Any},
      {"typed size larger than the area", 438, 490, {0, false, CharacterIndex(0x05E9), true, 600}, BaselineBelowArea},
      {"last character, small typed size", 438, 490, {2, true, 51, true, 9}, Any},
      {"wide window: height decides the size", 1200, 300, {1, false, CharacterIndex(0x05DC)}, Any},
  };
  // clang-format on
}

TEST_F(PaintTest, SurfaceEqualsTheViewBuiltFromFreeType) {
  for (const PaintCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.state.character, 0);
    Outcome outcome = PaintStates(c.width, c.height, {c.state});
    ExpectViewOf(outcome, DemoFont(c.state), szText[c.state.character], c.width,
                 c.height, c.precondition);
  }
}

// A change of character, source, weight or size repaints the whole view:
// nothing of the glyph, box or outline before it may be left.
TEST_F(PaintTest, ChangeLeavesNothingOfTheViewBefore) {
  struct ChangeCase {
    const char* name;
    ViewState before, after;
  };
  const int alef = CharacterIndex(0x05D0), shin = CharacterIndex(0x05E9);
  const int final_mem = CharacterIndex(0x05DD), yod = CharacterIndex(0x05D9);
  // clang-format off
  const ChangeCase cases[] = {
      {"character: final mem to yod", {0, false, final_mem}, {0, false, yod}},
      {"source: Ros to Win", {1, false, shin}, {0, false, shin}},
      {"weight: bold to regular", {2, true, shin}, {2, false, shin}},
      {"size: typed smaller", {0, false, alef}, {0, false, alef, true, 100}},
      {"size: typed larger", {0, false, alef, true, 100}, {0, false, alef, true, 300}},
  };
  // clang-format on
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.before.character, 0);
    ASSERT_GE(c.after.character, 0);
    Outcome outcome = PaintStates(438, 490, {c.before, c.after});
    ExpectViewOf(outcome, DemoFont(c.after), szText[c.after.character], 438,
                 490, Any);
  }
}

// Fonts made for the cases the demo fonts do not have: a glyph reaching
// above the advance box and below the baseline, and a 1-bit strike.
class FixturePaintTest : public ::testing::Test {
 protected:
  static std::string Fixture(const char* name) {
    return std::string(GLYPHMERE_FIXTURE_DIR) + "/" + name;
  }
};

TEST_F(FixturePaintTest, SurfaceEqualsTheViewBuiltFromFreeType) {
  struct {
    const char* name;
    const char* font;
    WCHAR character;
    ViewState state;  // .character is filled in from `character`
    bool (*precondition)(const expected::Glyph& glyph, int size);
  } cases[] = {
      {"ink above the box and below the baseline",
       "tall-glyph.ttf",
       0x05D0,
       {0, false, 0},
       [](const expected::Glyph& g, int size) {
         return g.top > size && g.rows - g.top > 0;
       }},
      {"1-bit strike drawn as gray 0 and 255",
       "bitmap-strike.ttf",
       0x05D0,
       {0, false, 0, true, 12},
       [](const expected::Glyph& g, int) {
         for (uint8_t v : g.coverage)
           if (v != 0 && v != 255) return false;
         return g.width == 11 && g.rows == 6;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(support::OpenFaces(support::OneFont(Fixture(c.font))));
    ViewState state = c.state;
    state.character = CharacterIndex(c.character);
    ASSERT_GE(state.character, 0);
    Outcome outcome = PaintStates(438, 490, {state});
    ExpectViewOf(outcome, Fixture(c.font), c.character, 438, 490,
                 c.precondition);
    support::CloseFaces();
  }
}

// The three sources at one character and size put their pen origin at the
// same place: the box's top-left and bottom-left corners are blue in all of
// them. This is also the one check that the size the program fitted is the
// one it paints with (the rule's table is the geometry test's).
TEST_F(PaintTest, SourcesShareThePenOrigin) {
  std::vector<Image> views;
  int size = 0;
  ASSERT_TRUE(support::WithProgramDialog([&](HWND dialog) {
    for (int source = 0; source < 3; source++) {
      ASSERT_TRUE(support::ShowView(dialog, 500, 500,
                                    {source, false, CharacterIndex(0x05D1)}));
      views.push_back(glyphmere::testing::CaptureSurface(dialog));
    }
    size = SizeBox(dialog);
  }));
  ASSERT_EQ(views.size(), 3u);
  // 500 x 500: area (100, 40, 500, 408), fitted size min(400, 368).
  ASSERT_EQ(size, 368);
  for (const Image& view : views) {
    EXPECT_EQ(view.At(100, 40), expected::kBlue);
    EXPECT_EQ(view.At(100, 40 + size - 1), expected::kBlue);
  }
}

// A size FreeType cannot render (negative sizes arrive as 65535 px): after a
// normal paint, the next one shows only the notice in the drawing area; no
// box, outline or glyph of the earlier paint remains.
TEST_F(PaintTest, UnrenderableSizeShowsTheNoticeAndNothingStale) {
  const int lamed = CharacterIndex(0x05DC);
  Image before, after;
  int leaked = -1;
  ::testing::internal::CaptureStdout();
  support::WithProgramDialog([&](HWND dialog) {
    int live_before = LiveGdiObjects();
    support::ShowView(dialog, 438, 490, {2, false, lamed});
    before = glyphmere::testing::CaptureSurface(dialog);
    support::ApplyState(dialog, {2, false, lamed, true, -5});
    after = glyphmere::testing::CaptureSurface(dialog);
    leaked = LiveGdiObjects() - live_before;
  });
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("FT_Render_Glyph"), std::string::npos) << out;
  EXPECT_EQ(leaked, 0);
  ASSERT_EQ(after.width, 438);
  ASSERT_EQ(after.height, 490);

  // The earlier paint drew white and blue; none of it may be left.
  int dark = 0;
  for (int y = 0; y < after.height; y++)
    for (int x = 0; x < after.width; x++) {
      uint32_t p = after.At(x, y);
      ASSERT_NE(p, expected::kWhite) << x << "," << y;
      ASSERT_NE(p, expected::kBlue) << x << "," << y;
      bool in_area = x >= 438 / 5 && y >= 40;
      if (!in_area) {
        ASSERT_EQ(p, expected::kBackground) << x << "," << y;
      }
      if (p >> 16 < 0x80) dark++;
    }
  EXPECT_GT(dark, 20) << "the notice's text is missing";
  EXPECT_NE(expected::FirstDifference(before, after), "");
}

// A pen, memory device context or glyph image that cannot be created during
// the repaint a step to alef asks for: the pen and the memory DC draw
// nothing over the erased view, the image leaves box and outline without
// ink, and nothing stays alive.
TEST_F(PaintTest, FailedObjectCreationDrawsNothing) {
  using glyphmere::testing::GdiFault;
  const int alef = CharacterIndex(0x05D0), bet = CharacterIndex(0x05D1);
  struct {
    const char* name;
    GdiFault fault;
    bool draws_box;
  } cases[] = {{"pen", GdiFault::kCreatePen, false},
               {"memory DC", GdiFault::kCreateCompatibleDC, false},
               {"glyph image", GdiFault::kCreateDIBSection, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image view;
    int size = 0, leaked = -1;
    support::WithProgramDialog([&](HWND dialog) {
      int live_before = LiveGdiObjects();
      support::ShowView(dialog, 438, 490, {0, false, bet});
      glyphmere::testing::FailGdiCreation(c.fault);
      support::ApplyState(dialog, {0, false, alef});
      glyphmere::testing::ClearGdiFaults();
      view = glyphmere::testing::CaptureSurface(dialog);
      size = SizeBox(dialog);
      leaked = LiveGdiObjects() - live_before;
    });
    EXPECT_EQ(leaked, 0);
    if (!c.draws_box) {
      EXPECT_EQ(expected::FirstDifference(view, expected::BlankView(438, 490)),
                "");
    } else {
      // Box and outline without the glyph: the glyph's ink is missing.
      expected::Glyph glyph =
          expected::RenderGlyph(support::DemoFonts().files[0][0], size, 0x05D0);
      ASSERT_TRUE(glyph.rendered);
      glyph.coverage.clear();
      glyph.width = glyph.rows = 0;
      EXPECT_EQ(expected::FirstDifference(
                    view, expected::ExpectedView(438, 490, size, glyph)),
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
  const int kSizes = sizeof sizes / sizeof *sizes;
  int leaked = -1;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(support::WithProgramDialog([&](HWND dialog) {
    int live_before = LiveGdiObjects();
    glyphmere::PixelSurface surface = glyphmere::testing::DialogSurface(dialog);
    for (int i = 0; i < 10000; i++) {
      // The controls set directly and the painter called alone, on the
      // window's surface, without the toolkit's repaint around it: this is
      // about the painter's objects, at a speed that allows 10000 paints.
      ich = (i * 7) % cchText;
      SendDlgItemMessageW(dialog, cmb1, CB_SETCURSEL, WPARAM(i % 3), 0);
      SendDlgItemMessageW(dialog, chx1, BM_SETCHECK,
                          (i / 3) % 2 == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
      SetDlgItemInt(dialog, edt1, UINT(sizes[i % kSizes]), TRUE);
      HDC dc = glyphmere::CreateSurfaceDC(surface);
      DoPaint(dialog, dc);
      glyphmere::DeleteSurfaceDC(dc);
    }
    leaked = LiveGdiObjects() - live_before;
  }));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(leaked, 0);
}

}  // namespace
