// Where a mark lands on its letter, the rules worked by hand: its offset
// as drawn (the difference of the rounded origins, not the offset rounded),
// where its ink's centroid sits against its base's ink box, and which of
// the two a mark's change against the reference is measured by.
#include <gtest/gtest.h>

#include "sheet/text/ink.h"
#include "sheet/text/measure.h"

namespace {

// A line of two glyphs, a base and a mark, at the 26.6 origins given; the
// mark's row with its offset from the base.
sheet::ShapedLine TwoGlyphs(int64_t base_x, int64_t base_y, int64_t mark_x,
                            int64_t mark_y) {
  sheet::ShapedLine line;
  line.glyphs.resize(2);
  line.glyphs[0].x = base_x;
  line.glyphs[0].y = base_y;
  line.glyphs[1].x = mark_x;
  line.glyphs[1].y = mark_y;
  line.characters.resize(2);
  line.characters[0].own = line.characters[0].drawn_by = 0;
  sheet::CharacterRow& mark = line.characters[1];
  mark.mark = true;
  mark.own = mark.drawn_by = 1;
  mark.has_offset = true;
  mark.dx = mark_x - base_x;
  mark.dy = mark_y - base_y;
  return line;
}

struct OffsetCase {
  const char* name;
  int64_t base_x, base_y, mark_x, mark_y;  // 64ths of a pixel
  int64_t dx, dy;                          // whole pixels as drawn
};

// Rounded to the nearest pixel, halves up, each origin on its own.
// clang-format off
const OffsetCase kOffsetCases[] = {
    // name                         base x  base y  mark x  mark y  dx  dy
    {"WholePixels",                 128,    0,      320,    -64,    3,  -1},
    // 0.75 and 1.25 px draw at 1 and 1: no offset, where 0.5 px rounded
    // alone is 1.
    {"HalfAPixelBetweenTwoRounded", 48,     48,     80,     80,     0,  0},
    // 0.25 and 0.75: drawn at 0 and 1, one pixel, where 0.5 alone is 1 too;
    // 0.4 and 0.6 down (26 and 38): 0 and 1.
    {"QuarterAndThreeQuarters",     16,     26,     48,     38,     1,  1},
    // Negative: -0.5 rounds up to 0, -0.52 down to -1.
    {"NegativeHalves",              -32,    0,      -33,    -33,    -1, -1},
};
// clang-format on

void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

class DrawnOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(DrawnOffsetTest, IsTheDifferenceOfTheRoundedOrigins) {
  const OffsetCase& c = GetParam();
  const sheet::ShapedLine line =
      TwoGlyphs(c.base_x, c.base_y, c.mark_x, c.mark_y);
  const sheet::DrawnOffset drawn =
      sheet::DrawnOffsetOf(line, line.characters[1]);
  EXPECT_EQ(drawn.dx, c.dx);
  EXPECT_EQ(drawn.dy, c.dy);
}

INSTANTIATE_TEST_SUITE_P(Text, DrawnOffsetTest,
                         ::testing::ValuesIn(kOffsetCases),
                         [](const auto& info) { return info.param.name; });

struct InkCase {
  const char* name;
  double cx, cy;                    // the mark's centroid
  double left, top, right, bottom;  // its base's ink box
  int64_t ink_dx, ink_dy;           // hundredths
};

// The box from x 2 to 12 (centre 7) and y -10 to 0 (centre -5), y down.
// clang-format off
const InkCase kInkCases[] = {
    // name                   cx     cy      box                  ink_dx  ink_dy
    {"BelowFromTheBottom",    7.5,   2.25,   2, -10, 12, 0,       50,     225},
    {"AboveFromTheTop",       3.0,   -12.5,  2, -10, 12, 0,       -400,   -250},
    {"InsideFromTheCentre",   7.0,   -4.0,   2, -10, 12, 0,       0,      100},
    {"OnTheBottomEdgeInside", 12.5,  0.0,    2, -10, 12, 0,       550,    500},
    {"JustBelowTheEdge",      1.0,   0.01,   2, -10, 12, 0,       -600,   1},
};
// clang-format on

void PrintTo(const InkCase& c, std::ostream* os) { *os << c.name; }

class InkPlaceTest : public ::testing::TestWithParam<InkCase> {};

TEST_P(InkPlaceTest, FromTheEdgeOrTheCentre) {
  const InkCase& c = GetParam();
  int64_t dx = 0, dy = 0;
  sheet::InkPlace(c.cx, c.cy, {c.left, c.top, c.right, c.bottom}, &dx, &dy);
  EXPECT_EQ(dx, c.ink_dx);
  EXPECT_EQ(dy, c.ink_dy);
}

INSTANTIATE_TEST_SUITE_P(Text, InkPlaceTest, ::testing::ValuesIn(kInkCases),
                         [](const auto& info) { return info.param.name; });

// A mark's change against the reference's: by the ink where both have it,
// else by the offsets as drawn (in hundredths, whole pixels); none without
// an offset on both.
TEST(MarkChange, ByTheInkElseByTheOffsetsAsDrawn) {
  // Drawn offsets (3, -1) and (0, 0) (the cases above), 3 px apart in x.
  sheet::ShapedLine a = TwoGlyphs(128, 0, 320, -64);
  sheet::ShapedLine b = TwoGlyphs(48, 48, 80, 80);
  sheet::CharacterRow& ra = a.characters[1];
  sheet::CharacterRow& rb = b.characters[1];
  sheet::MarkChange change = sheet::MarkChangeOf(a, ra, b, rb);
  EXPECT_FALSE(change.ink);
  EXPECT_EQ(change.dx, 300);
  EXPECT_EQ(change.dy, -100);
  EXPECT_EQ(change.largest, 300);

  ra.has_ink = rb.has_ink = true;
  ra.ink_dx = 120;
  ra.ink_dy = 260;
  rb.ink_dx = 100;
  rb.ink_dy = 200;
  change = sheet::MarkChangeOf(a, ra, b, rb);
  EXPECT_TRUE(change.ink);
  EXPECT_EQ(change.dx, 20);
  EXPECT_EQ(change.dy, 60);
  EXPECT_EQ(change.largest, 60);

  rb.has_offset = false;
  EXPECT_EQ(sheet::MarkChangeOf(a, ra, b, rb).largest, -1);
}

}  // namespace
