// View geometry: the drawing area and fitted size for a client rectangle,
// and where the pen origin, the advance box, its outline and the glyph image
// go. All expectations are worked out by hand from the layout rules: the
// 40-pixel control band, a fifth of the width free on the left and a fifth
// of the height below the band free at the bottom, divisions truncating
// toward zero.
#include "engine/geometry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine_test.h"

static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right &&
         a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "(" << r.left << ", " << r.top << ", " << r.right << ", "
            << r.bottom << ")";
}
static bool operator==(const POINT& a, const POINT& b) {
  return a.x == b.x && a.y == b.y;
}
static std::ostream& operator<<(std::ostream& os, const POINT& p) {
  return os << "(" << p.x << ", " << p.y << ")";
}

namespace glyphmere_test {
namespace {

struct AreaCase {
  const char* name;
  RECT client;
  RECT area;
  int fitted;
};

const AreaCase kAreaCases[] = {
    {"Square", {0, 0, 400, 440}, {80, 40, 400, 360}, 320},
    {"Wide", {0, 0, 600, 300}, {120, 40, 600, 248}, 208},
    // 373 / 5 and 441 / 5 truncate.
    {"Tall", {0, 0, 373, 481}, {74, 40, 373, 393}, 299},
    {"EqualWidthAndHeight", {0, 0, 100, 140}, {20, 40, 100, 120}, 80},
    // The dialog's first client area, 438 x 490.
    {"InitialWindow", {0, 0, 438, 490}, {87, 40, 438, 400}, 351},
    {"Large", {0, 0, 600, 700}, {120, 40, 600, 568}, 480},
    // Shorter than the band: H = -10, H / 5 = -2, the bottom above the top.
    {"ShorterThanBand", {0, 0, 100, 30}, {20, 40, 100, 32}, -8},
    // H = -3 truncates to 0 (flooring would give -1 and a size of -2).
    {"NegativeHeightTruncatesTowardZero",
     {0, 0, 100, 37},
     {20, 40, 100, 37},
     -3},
    // A minimised window's empty client area.
    {"EmptyClient", {0, 0, 0, 0}, {0, 40, 0, 8}, -32},
    {"ExactlyTheBand", {0, 0, 300, 40}, {60, 40, 300, 40}, 0},
    // The band and the insets count from the rectangle's own left and top.
    {"OffsetClient", {10, 20, 410, 500}, {90, 60, 410, 412}, 320},
};

class AreaTest : public ::testing::TestWithParam<AreaCase> {};

TEST_P(AreaTest, AreaAndFittedSize) {
  const AreaCase& c = GetParam();
  RECT area = GetDrawingArea(&c.client);
  EXPECT_EQ(area, c.area);
  EXPECT_EQ(GetFittedSize(&c.area), c.fitted);
}

INSTANTIATE_TEST_SUITE_P(Geometry, AreaTest, ::testing::ValuesIn(kAreaCases),
                         CaseName());

struct PlacementCase {
  const char* name;
  RECT area;
  int size;
  long advance;  // 26.6
  int bitmap_left;
  int bitmap_top;
  POINT origin;
  int advance_pixels;
  RECT box;
  RECT outline;
  POINT image;
};

// clang-format off
const PlacementCase kPlacementCases[] = {
    // The box stands on the area's bottom edge; 200.98 px floors to 200.
    {"FittedSize", {80, 40, 400, 360}, 320, 200 * 64 + 63, 12, 250, {80, 360}, 200, {80, 40, 280, 360}, {80, 40, 281, 360}, {92, 110}},
    // A mark left of the pen origin, its ink above the em height.
    {"MarkLeftOfOrigin", {87, 40, 438, 400}, 20, 0, -9, 27, {87, 60}, 0, {87, 40, 87, 60}, {87, 40, 88, 60}, {78, 33}},
    // A size typed larger than the area puts the baseline below it.
    {"TypedSizeLargerThanArea", {80, 40, 400, 360}, 500, 300 * 64, 0, 400, {80, 540}, 300, {80, 40, 380, 540}, {80, 40, 381, 540}, {80, 140}},
    // Zero advance: the outline is the single column x0.
    {"ZeroAdvance", {20, 40, 100, 120}, 30, 0, 2, 10, {20, 70}, 0, {20, 40, 20, 70}, {20, 40, 21, 70}, {22, 60}},
    // A negative fitted size is used as it is: the box turns upside down.
    {"NegativeSize", {20, 40, 100, 32}, -8, 5 * 64, 1, 3, {20, 32}, 5, {20, 40, 25, 32}, {20, 40, 26, 32}, {21, 29}},
    // Ink below the baseline.
    {"DescenderBelowBaseline", {74, 40, 373, 393}, 100, 55 * 64, -3, -20, {74, 140}, 55, {74, 40, 129, 140}, {74, 40, 130, 140}, {71, 160}},
};
// clang-format on

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, OriginBoxOutlineImage) {
  const PlacementCase& c = GetParam();
  POINT origin = GetPenOrigin(&c.area, c.size);
  EXPECT_EQ(origin, c.origin);
  int advance = GetAdvancePixels(c.advance);
  EXPECT_EQ(advance, c.advance_pixels);
  EXPECT_EQ(GetAdvanceBox(c.origin, c.size, c.advance_pixels), c.box);
  EXPECT_EQ(GetOutlineRect(c.origin, c.size, c.advance_pixels), c.outline);
  EXPECT_EQ(GetGlyphImageOrigin(c.origin, c.bitmap_left, c.bitmap_top),
            c.image);
}

INSTANTIATE_TEST_SUITE_P(Geometry, PlacementTest,
                         ::testing::ValuesIn(kPlacementCases), CaseName());

// 26.6 advances floor to whole pixels, negative ones too.
TEST(Geometry, AdvancePixelsFloor) {
  const struct {
    long advance;
    int pixels;
  } cases[] = {
      {0, 0},    {1, 0},    {63, 0},    {64, 1},
      {127, 1},  {128, 2},  {-1, -1},   {-63, -1},
      {-64, -1}, {-65, -2}, {-128, -2}, {1000 * 64 + 32, 1000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetAdvancePixels(c.advance), c.pixels) << "advance " << c.advance;
}

// The part of a glyph image that reaches the clip box, in the image's own
// pixels; worked out by hand from the corner, the size and the box.
TEST(Geometry, VisibleImageRect) {
  struct Case {
    const char* name;
    POINT corner;
    int width, rows;
    RECT clip;
    RECT part;  // right == left: nothing visible
  };
  // clang-format off
  const Case cases[] = {
      {"inside the clip", {10, 20}, 30, 40, {0, 0, 100, 100}, {0, 0, 30, 40}},
      {"past the bottom", {10, 80}, 30, 40, {0, 0, 100, 100}, {0, 0, 30, 20}},
      {"past the right", {90, 20}, 30, 40, {0, 0, 100, 100}, {0, 0, 10, 40}},
      {"above and left of it", {-5, -7}, 30, 40, {0, 0, 100, 100}, {5, 7, 30, 40}},
      {"a clip box not at zero", {10, 20}, 30, 40, {15, 25, 35, 45}, {5, 5, 25, 25}},
      {"larger than the clip on every side", {-10, -10}, 200, 200, {0, 0, 100, 50}, {10, 10, 110, 60}},
      {"below the clip", {10, 100}, 30, 40, {0, 0, 100, 100}, {0, 0, 0, 0}},
      {"touching its right edge", {100, 0}, 30, 40, {0, 0, 100, 100}, {0, 0, 0, 0}},
      {"an empty clip", {0, 0}, 30, 40, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"no pixels", {10, 20}, 0, 40, {0, 0, 100, 100}, {0, 0, 0, 0}},
      {"far off, no wrap", {-2000000000, 0}, 30, 40, {0, 0, 2000000000, 100}, {0, 0, 0, 0}},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(GetVisibleImageRect(c.corner, c.width, c.rows, &c.clip), c.part)
        << c.name;
}

// The box's parts outside the image: checked pixel by pixel against the
// rule itself, each pixel of the box written exactly once unless the image
// covers it, and nothing outside the box written.
TEST(Geometry, BoxOutsideImageCoversTheRestOnce) {
  struct Case {
    const char* name;
    RECT box;
    RECT image;
    int parts;
  };
  // clang-format off
  const Case cases[] = {
      {"image inside the box", {0, 0, 20, 30}, {5, 8, 12, 20}, 4},
      {"image covering the box", {0, 0, 20, 30}, {-5, -5, 40, 40}, 0},
      {"image the box itself", {0, 0, 20, 30}, {0, 0, 20, 30}, 0},
      {"image beside the box", {0, 0, 20, 30}, {25, 0, 40, 30}, 1},
      {"image touching the right edge", {0, 0, 20, 30}, {20, 0, 40, 30}, 1},
      {"image over the top-left corner", {0, 0, 20, 30}, {-3, -3, 6, 9}, 2},
      {"image across the middle", {0, 0, 20, 30}, {-3, 10, 25, 15}, 2},
      {"image down the middle, past both ends", {0, 0, 20, 30}, {8, -5, 11, 40}, 2},
      {"image below the baseline", {0, 0, 20, 30}, {2, 25, 18, 45}, 3},
      {"no image (empty rectangle)", {0, 0, 20, 30}, {5, 5, 5, 5}, 1},
      {"an empty box (zero advance)", {0, 0, 0, 30}, {0, 0, 10, 10}, 0},
      {"an inverted box (negative size)", {0, 10, 20, 0}, {0, 0, 5, 5}, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT parts[4];
    int count = GetBoxOutsideImage(&c.box, &c.image, parts);
    EXPECT_EQ(count, c.parts);
    for (int y = -10; y < 50; y++) {
      for (int x = -10; x < 50; x++) {
        bool in_box = x >= c.box.left && x < c.box.right && y >= c.box.top &&
                      y < c.box.bottom;
        bool in_image = x >= c.image.left && x < c.image.right &&
                        y >= c.image.top && y < c.image.bottom;
        int written = 0;
        for (int i = 0; i < count; i++)
          written += x >= parts[i].left && x < parts[i].right &&
                     y >= parts[i].top && y < parts[i].bottom;
        ASSERT_EQ(written, in_box && !in_image ? 1 : 0)
            << "pixel " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace glyphmere_test
