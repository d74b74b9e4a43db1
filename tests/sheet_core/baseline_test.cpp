// The baseline's comparison of one row with its earlier row, on rows the
// fixture fonts cannot make: each status pair of the two orders (oversized
// and composed among them, the reference's own row), the tolerance at its
// edge, the figures across a change of status, a mark's offset. Expected
// changes are the orders of the README written out in the table.
#include <gtest/gtest.h>

#include "sheet/baseline/baseline.h"

namespace {

struct GlyphCase {
  const char* name;
  const char* before;
  const char* diff_before;  // "" for none
  const char* after;
  const char* diff_after;
  double tolerance;
  sheet::Change change;
};

void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.name; }

using sheet::Change;

// clang-format off
const GlyphCase kGlyphCases[] = {
    // name                        before       diff      after        diff      tol  change
    {"SameToShifted",              "same",      "0.000",  "shifted",   "4.000",  0,   Change::kRegressed},
    {"ShiftedToDiffers",           "shifted",   "4.000",  "differs",   "1.000",  0,   Change::kRegressed},
    {"DiffersToMissing",           "differs",   "9.000",  "missing",   "2.000",  0,   Change::kRegressed},
    {"MissingToOversized",         "missing",   "8.000",  "oversized", "",       0,   Change::kRegressed},
    {"OversizedToFailed",          "oversized", "",       "failed",    "",       0,   Change::kRegressed},
    {"FailedToOversized",          "failed",    "",       "oversized", "",       0,   Change::kImproved},
    {"OversizedToMissing",         "oversized", "",       "missing",   "8.000",  0,   Change::kImproved},
    {"MissingToSame",              "missing",   "8.000",  "same",      "0.000",  0,   Change::kImproved},
    // The reference's own row stands with same.
    {"ReferenceStays",             "reference", "0.000",  "reference", "0.000",  0,   Change::kUnchanged},
    {"ReferenceFails",             "reference", "0.000",  "failed",    "",       0,   Change::kRegressed},
    {"ReferenceBackFromOversized", "oversized", "",       "reference", "0.000",  0,   Change::kImproved},
    // A status better and a larger diff_sum: the figures of two statuses
    // are not compared.
    {"MissingToDiffersLarger",     "missing",   "8.000",  "differs",   "30.000", 0,   Change::kImproved},
    {"DiffersToShiftedLarger",     "differs",   "2.000",  "shifted",   "18.000", 0,   Change::kImproved},
    {"ShiftedToDiffersSmaller",    "shifted",   "18.000", "differs",   "2.000",  0,   Change::kRegressed},
    // One status: diff_sum beyond the tolerance either way, or within it.
    {"GrewAThousandth",            "differs",   "2.000",  "differs",   "2.001",  0,   Change::kRegressed},
    {"ShrankAThousandth",          "differs",   "2.001",  "differs",   "2.000",  0,   Change::kImproved},
    {"GrewBeyondTolerance",        "differs",   "2.000",  "differs",   "3.501",  1.5, Change::kRegressed},
    {"GrewByTheTolerance",         "differs",   "2.000",  "differs",   "3.500",  1.5, Change::kUnchanged},
    {"ShrankByTheTolerance",       "differs",   "3.500",  "differs",   "2.000",  1.5, Change::kUnchanged},
    {"ShrankBeyondTolerance",      "differs",   "3.501",  "differs",   "2.000",  1.5, Change::kImproved},
    {"ToleranceOfAThousandth",     "differs",   "2.000",  "differs",   "2.001",  0.001, Change::kUnchanged},
    // The reference's glyph not drawn: no figures, the status alone.
    {"NoFigureBefore",             "differs",   "",       "differs",   "5.000",  0,   Change::kUnchanged},
    {"NoFigureNow",                "differs",   "5.000",  "differs",   "",       0,   Change::kUnchanged},
};
// clang-format on

sheet::GlyphRow Glyph(const std::string& status, const std::string& diff) {
  // size,weight,codepoint,source,glyph,advance,left,top,width,rows,ink,
  // status,diff_pixels,diff_sum,iou
  sheet::GlyphRow row;
  std::string why;
  const std::string line = "10,regular,U+05D0,Ros,1,7,1,7,5,7,35.000," +
                           status + "," + (diff.empty() ? "" : "3") + "," +
                           diff + "," + (diff.empty() ? "" : "0.500");
  EXPECT_TRUE(sheet::ParseGlyphRow(line, &row, &why)) << line << ": " << why;
  return row;
}

class GlyphChangeTest : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(GlyphChangeTest, AgainstTheEarlierRow) {
  const GlyphCase& c = GetParam();
  EXPECT_EQ(sheet::CompareGlyphRows(Glyph(c.before, c.diff_before),
                                    Glyph(c.after, c.diff_after), c.tolerance),
            c.change);
}

INSTANTIATE_TEST_SUITE_P(Baseline, GlyphChangeTest,
                         ::testing::ValuesIn(kGlyphCases),
                         [](const ::testing::TestParamInfo<GlyphCase>& i) {
                           return std::string(i.param.name);
                         });

// A text row of Ros and the reference's (Win) row of the same key; `dx`
// empty for a row without an offset. x, dx and dy in pixels, two decimals
// (the mark's y is its dy: its base sits on the baseline); `ink` the
// row's ink_dx and ink_dy, or null for a row of a table written before
// the ink columns.
struct TextSide {
  const char* status;
  const char* x;
  const char* dx;
  const char* dy;
  const char* ink_dx;
  const char* ink_dy;
};
struct TextCase {
  const char* name;
  TextSide before, after;
  Change change;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// The reference's mark: x 12.50, dx 5.50, drawn at 13 - 7 = 6 px from its
// base, its ink at (1.00, 2.00) on its base. A mark at x 13.50, dx 6.50 is
// drawn 7 px from it: 1 px off.
// clang-format off
const TextCase kTextCases[] = {
    // name                    before: status x        dx      dy      ink_dx   ink_dy     after: status x        dx       dy      ink_dx  ink_dy    change
    {"SameToMoved",            {"same",     "12.50", "5.50", "0.00", nullptr, nullptr}, {"moved",    "13.50", "6.50",  "0.00", nullptr, nullptr}, Change::kRegressed},
    {"MovedToComposed",        {"moved",    "13.50", "6.50", "0.00", nullptr, nullptr}, {"composed", "",      "",      "",     nullptr, nullptr}, Change::kRegressed},
    {"ComposedToMissing",      {"composed", "",      "",     "",     nullptr, nullptr}, {"missing",  "12.50", "5.50",  "0.00", nullptr, nullptr}, Change::kRegressed},
    {"MissingToFailed",        {"missing",  "12.50", "5.50", "0.00", nullptr, nullptr}, {"failed",   "",      "",      "",     nullptr, nullptr}, Change::kRegressed},
    {"ComposedToMoved",        {"composed", "",      "",     "",     nullptr, nullptr}, {"moved",    "20.00", "13.00", "0.00", nullptr, nullptr}, Change::kImproved},
    {"FailedToSame",           {"failed",   "",      "",     "",     nullptr, nullptr}, {"same",     "12.50", "5.50",  "0.00", nullptr, nullptr}, Change::kImproved},
    {"SameToAdvance",          {"same",     "12.50", "",     "",     nullptr, nullptr}, {"advance",  "12.50", "",      "",     nullptr, nullptr}, Change::kRegressed},
    {"AdvanceToMoved",         {"advance",  "12.50", "",     "",     "",      ""},      {"moved",    "13.50", "6.50",  "0.00", "2.00",  "2.00"},  Change::kRegressed},
    // One status, without ink on both sides: the offset from the
    // reference's, in whole pixels as drawn.
    {"MovedAPixelFurther",     {"moved",    "13.50", "6.50", "0.00", nullptr, nullptr}, {"moved",    "14.50", "7.50",  "0.00", nullptr, nullptr}, Change::kRegressed},
    {"MovedAPixelNearer",      {"moved",    "14.50", "7.50", "0.00", nullptr, nullptr}, {"moved",    "13.50", "6.50",  "0.00", nullptr, nullptr}, Change::kImproved},
    {"MovedAPixelLower",       {"moved",    "13.50", "6.50", "0.00", nullptr, nullptr}, {"moved",    "13.50", "6.50",  "2.00", nullptr, nullptr}, Change::kRegressed},
    {"MovedToTheOtherSide",    {"moved",    "13.50", "6.50", "0.00", nullptr, nullptr}, {"moved",    "11.50", "4.50",  "0.00", nullptr, nullptr}, Change::kUnchanged},
    // 6.52 - 5.50 is over a pixel in the table, yet drawn 7 px from the
    // base like 6.50: not a pixel further.
    {"MovedAFractionFurther",  {"moved",    "13.50", "6.50", "0.00", nullptr, nullptr}, {"moved",    "13.52", "6.52",  "0.00", nullptr, nullptr}, Change::kUnchanged},
    // 13.25 - 6.50 is 6.75, drawn at 7 where 13.25 is drawn at 13: 6 px
    // as drawn, the reference's, though 6.50 rounded alone is 7.
    {"OffsetAsDrawnNotRounded",{"moved",    "13.50", "6.50", "0.00", nullptr, nullptr}, {"moved",    "13.25", "6.50",  "0.00", nullptr, nullptr}, Change::kImproved},
    {"MovedNoOffsetNow",       {"moved",    "13.50", "6.50", "0.00", nullptr, nullptr}, {"moved",    "7.00",  "",      "",     nullptr, nullptr}, Change::kUnchanged},
    // One status with ink on both sides: the ink's distance from the
    // reference's, more than half a pixel further or nearer.
    {"InkFurther",             {"moved",    "13.50", "6.50", "0.00", "1.60",  "2.00"},  {"moved",    "13.50", "6.50",  "0.00", "2.20",  "2.00"},  Change::kRegressed},
    {"InkHalfAPixelFurther",   {"moved",    "13.50", "6.50", "0.00", "1.60",  "2.00"},  {"moved",    "13.50", "6.50",  "0.00", "2.10",  "2.00"},  Change::kUnchanged},
    {"InkNearer",              {"moved",    "13.50", "6.50", "0.00", "2.20",  "2.00"},  {"moved",    "13.50", "6.50",  "0.00", "1.60",  "2.00"},  Change::kImproved},
    {"InkFurtherDown",         {"moved",    "13.50", "6.50", "0.00", "1.00",  "2.60"},  {"moved",    "13.50", "6.50",  "0.00", "1.00",  "3.60"},  Change::kRegressed},
    {"InkOverOriginsMoved",    {"moved",    "13.50", "6.50", "0.00", "1.60",  "2.00"},  {"moved",    "19.50", "12.50", "0.00", "1.60",  "2.00"},  Change::kUnchanged},
    // Against a table written before the ink: the origins decide.
    {"OldBaselineByOrigins",   {"moved",    "13.50", "6.50", "0.00", nullptr, nullptr}, {"moved",    "13.50", "6.50",  "0.00", "9.00",  "2.00"},  Change::kUnchanged},
};
// clang-format on

std::vector<sheet::TextRow> TextTable(const TextSide& side) {
  const bool old = side.ink_dx == nullptr;
  // size,weight,line,char,codepoint,source,glyph,x,y,advance,dx,dy,
  // [ink_dx,ink_dy,]status
  const std::string reference_ink = old ? "" : "1.00,2.00,";
  const std::string ink =
      old ? "" : std::string(side.ink_dx) + "," + side.ink_dy + ",";
  const std::string x = side.x, dx = side.dx;
  const std::string lines[] = {
      "10,regular,1,1,U+05B8,Win,6,12.50,0.00,0.00,5.50,0.00," + reference_ink +
          "reference",
      x.empty() ? std::string("10,regular,1,1,U+05B8,Ros,,,,,,,") +
                      (old ? "" : ",,") + side.status
                : "10,regular,1,1,U+05B8,Ros,6," + x + "," +
                      (dx.empty() ? "0.00" : side.dy) + ",0.00," + dx + "," +
                      (dx.empty() ? "" : side.dy) + "," + ink + side.status,
  };
  std::vector<sheet::TextRow> rows(2);
  for (int i = 0; i < 2; i++) {
    std::string why;
    EXPECT_TRUE(sheet::ParseTextRow(lines[i], &rows[i], &why, old))
        << lines[i] << ": " << why;
  }
  sheet::SetOffsetsFromReference(&rows, "Win");
  return rows;
}

class TextChangeTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextChangeTest, AgainstTheEarlierRow) {
  const TextCase& c = GetParam();
  EXPECT_EQ(
      sheet::CompareTextRows(TextTable(c.before)[1], TextTable(c.after)[1]),
      c.change);
}

INSTANTIATE_TEST_SUITE_P(Baseline, TextChangeTest,
                         ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& i) {
                           return std::string(i.param.name);
                         });

// Figures a table can hold, at their bound and past it. An offset lies
// within a million pixels (2^20); a glyph's difference within the pixels of
// the box every drawn glyph lies in, 4 em left to 10 em right and 4 em up
// and down at 256 px, 8 px more on each side: 3600 x 2064 px, each pixel at
// most 1.000 apart.
TEST(BaselineFigures, HeldOrRefusedAtTheirBounds) {
  const long long most_pixels = (14LL * 256 + 16) * (8LL * 256 + 16);
  ASSERT_EQ(most_pixels, 7430400);
  struct Case {
    const char* name;
    bool text;  // a text row, else a glyph row
    std::string value;
    const char* field;  // refused: the field named, else held
  };
  // clang-format off
  const Case cases[] = {
      {"DxAtTheBound",         true,  "1048576.00",    nullptr},
      {"DxPastTheBound",       true,  "1048576.01",    "dx"},
      {"DxOfFourGiB",          true,  "4294967296.00", "dx"},
      {"DxNegativePast",       true,  "-1048576.01",   "dx"},
      {"DiffSumAtTheMost",     false, "7430400.000",   nullptr},
      {"DiffSumPastTheMost",   false, "7430400.001",   "diff_sum"},
      {"DiffSumHuge",          false, "999999999999.000", "diff_sum"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    bool held;
    if (c.text) {
      sheet::TextRow row;
      held =
          sheet::ParseTextRow("10,regular,1,1,U+05B8,Ros,6,12.50,0.00,0.00," +
                                  c.value + ",0.00,,,moved",
                              &row, &why);
    } else {
      sheet::GlyphRow row;
      held = sheet::ParseGlyphRow(
          "10,regular,U+05D0,Ros,1,7,1,7,5,7,35.000,"
          "differs,3," +
              c.value + ",0.500",
          &row, &why);
    }
    if (c.field == nullptr) {
      EXPECT_TRUE(held) << why;
    } else {
      EXPECT_FALSE(held);
      EXPECT_EQ(why.find(std::string("bad ") + c.field + " '" + c.value + "'"),
                0u)
          << why;
    }
  }
  // Each offset field and the pixel count alike.
  const char* const text_rows[] = {
      "10,regular,1,1,U+05B8,Ros,6,2000000.00,0.00,0.00,5.50,0.00,moved",
      "10,regular,1,1,U+05B8,Ros,6,12.50,-2000000.00,0.00,5.50,0.00,moved",
      "10,regular,1,1,U+05B8,Ros,6,12.50,0.00,2000000.00,5.50,0.00,moved",
      "10,regular,1,1,U+05B8,Ros,6,12.50,0.00,0.00,5.50,2000000.00,moved",
  };
  for (const char* line : text_rows) {
    sheet::TextRow row;
    std::string why;
    EXPECT_FALSE(sheet::ParseTextRow(line, &row, &why)) << line;
  }
  sheet::GlyphRow row;
  std::string why;
  EXPECT_FALSE(sheet::ParseGlyphRow(
      "10,regular,U+05D0,Ros,1,7,1,7,5,7,35.000,differs,7430401,1.000,0.500",
      &row, &why));
  EXPECT_EQ(why.find("bad diff_pixels '7430401'"), 0u) << why;
}

}  // namespace
