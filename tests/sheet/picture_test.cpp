// The comparison sheet's picture, read back: decoded to its last row, every
// cell and overlay equal to its own drawing at its place, the labels under
// them the right words, the background everywhere else, every advance box
// of a row ending on the row's baseline, and the overlay colours on glyphs
// counted by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "picture.h"
#include "reference.h"
#include "sheet_run.h"

namespace glyphmere_test {
namespace {

namespace fs = std::filesystem;

struct PictureCase {
  const char* name;
  const char* set;
  std::vector<std::string> arguments;
  std::vector<int> sizes;  // what the arguments mean
  std::vector<int> weights;
  int reference;
  int zoom;  // 0: each size its own
  // Sources named on the command line, (name, fixture) each of one weight,
  // instead of the set's six files.
  std::vector<std::pair<std::string, std::string>> named = {};
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const PictureCase kPictureCases[] = {
    // name                 set             arguments                                                    sizes       weights ref zoom
    // Zooms 6, 5 and 3: 48 / 20 rounds up.
    {"Variants",            "Variants",     {"--sizes", "8,10,20"},                                      {8, 10, 20}, {0, 1}, 0, 0},
    {"VariantsAgainstRos",  "Variants",     {"--sizes", "10", "--weight", "bold", "--reference", "Ros"}, {10},        {1},    1, 0},
    {"FailedAndStrike",     "FailedStrike", {"--sizes", "12,10"},                                        {12, 10},    {0, 1}, 0, 0},
    {"ValuesAfterEquals",   "Variants",     {"--sizes=10,12", "--weight=regular", "--reference=Wine"},   {10, 12},    {0},    2, 0},
    // 48 and 24 times would pass 16.
    {"SmallestSizes",       "Variants",     {"--sizes", "1,2", "--weight", "regular"},                   {1, 2},      {0},    0, 0},
    {"ZoomGiven",           "Variants",     {"--sizes", "10,20", "--zoom", "3", "--weight", "bold"},     {10, 20},    {1},    0, 3},
    // Coverage 127 and 128 side by side at 16 px.
    {"InkThreshold",        "Threshold",    {"--sizes", "16"},                                           {16},        {0, 1}, 0, 0},
    {"PastTheBound",        "Bound",        {"--sizes", "10", "--weight", "regular"},                    {10},        {0},    0, 0},
    {"PastTheBoundAsReference", "Bound",    {"--sizes", "10", "--weight", "regular", "--reference", "Ros"}, {10},     {0},    1, 0},
    {"FiveNamedSources",    "Identical",    {"--sizes", "10,20", "--reference", "shifted"},              {10, 20},    {0},    2, 0,
     {{"base", "base"}, {"same", "same"}, {"shifted", "shifted"}, {"differs", "differs"}, {"wider", "wider"}}},
    {"OneNamedSource",      "Identical",    {"--sizes", "12"},                                           {12},        {0},    0, 0,
     {{"only", "differs"}}},
    {"TwoNamedSources",     "Identical",    {"--sizes", "8,12", "--reference", "new"},                   {8, 12},     {0},    1, 0,
     {{"old", "base"}, {"new", "missing"}}},
    // Gray edges at 12 px, four times: the outline must hide no ink.
    {"ZoomFourAt12",        "Variants",     {"--sizes", "12", "--zoom", "4", "--weight", "regular"},     {12},        {0},    0, 4},
    {"ZoomOne",             "Variants",     {"--sizes", "12,20", "--zoom", "1"},                         {12, 20},    {0, 1}, 0, 1},
};
// clang-format on

// One run's picture, kept for the tests of the same case.
struct Made {
  std::unique_ptr<SheetFolder> folder;
  ProgramRun run;
  Picture picture;
};

const Made& MakeSheet(const PictureCase& c) {
  static std::map<std::string, std::unique_ptr<Made>> made;
  std::unique_ptr<Made>& slot = made[c.name];
  if (slot) return *slot;
  slot = std::make_unique<Made>();
  slot->folder = std::make_unique<SheetFolder>(FindFontSet(c.set).fixtures);
  std::vector<std::string> arguments = c.arguments;
  for (const auto& [name, fixture] : c.named)
    arguments.insert(arguments.end(),
                     {"--source", name + "=" + FixturePath(fixture)});
  arguments.insert(arguments.end(), {"--out", "sheet.png"});
  slot->run =
      RunSheet(arguments, slot->folder->fonts(), slot->folder->windows());
  if (slot->run.exited && slot->run.exit_code == 0)
    slot->picture = DecodePng(slot->folder->fonts() / "sheet.png");
  return *slot;
}

SheetRequest RequestOf(const PictureCase& c, const SheetFolder& folder) {
  std::vector<TestSource> sources;
  for (const auto& [name, fixture] : c.named) {
    TestSource source;
    source.name = name;
    source.path[0] = FixturePath(fixture);
    sources.push_back(source);
  }
  return {folder.paths(), sources, c.sizes, c.weights, c.reference, c.zoom};
}

class SheetPictureTest : public ::testing::TestWithParam<PictureCase> {
 protected:
  void SetUp() override {
    const PictureCase& c = GetParam();
    ASSERT_STREQ(FindFontSet(c.set).name, c.set);
    made_ = &MakeSheet(c);
    ASSERT_TRUE(made_->run.exited) << made_->run.err;
    ASSERT_EQ(made_->run.exit_code, 0) << made_->run.err;
  }
  // The sheet this case should have made, placed on its picture; null,
  // with the reason reported, when the picture cannot be read or placed.
  std::unique_ptr<ExpectedSheet> PlacedSheet() const {
    if (!made_->picture.error.empty()) {
      ADD_FAILURE() << made_->picture.error;
      return nullptr;
    }
    Renderer renderer;
    auto sheet = std::make_unique<ExpectedSheet>(
        renderer, RequestOf(GetParam(), *made_->folder));
    const std::string placed = sheet->Place(made_->picture);
    if (!placed.empty()) {
      ADD_FAILURE() << placed;
      return nullptr;
    }
    return sheet;
  }

  const Made* made_ = nullptr;
};

TEST_P(SheetPictureTest, DecodesToTheLastRow) {
  EXPECT_EQ(made_->picture.error, "");
  EXPECT_GT(made_->picture.height, 0);
  // What ordinary viewers open.
  EXPECT_LE(made_->picture.width, 16384);
  EXPECT_LE(made_->picture.height, 16384);
}

TEST_P(SheetPictureTest, EveryCellIsItsDrawingAtItsPlace) {
  const Picture& picture = made_->picture;
  const auto placed = PlacedSheet();
  ASSERT_NE(placed, nullptr);
  const ExpectedSheet& sheet = *placed;
  std::vector<std::string> faults;
  const size_t limit = 12;
  for (size_t b = 0; b < sheet.bands().size(); b++)
    for (int character = 0; character < 52 && faults.size() < limit;
         character++)
      for (const std::string& fault : sheet.CheckRow(
               picture, static_cast<int>(b), character, limit - faults.size()))
        faults.push_back(fault);
  std::string text;
  for (const std::string& fault : faults) text += fault + "\n";
  EXPECT_EQ(text, "");
}

// A reader far down a band still sees which column is which: the band's
// header, every pixel of it, again just above rows 14, 27 and 40.
TEST_P(SheetPictureTest, TheBandHeaderGoesAgainEveryThirteenRows) {
  const Picture& picture = made_->picture;
  const auto placed = PlacedSheet();
  ASSERT_NE(placed, nullptr);
  const int kHeader = 4 * 16;  // four lines of label text
  for (size_t b = 0; b < placed->bands().size(); b++) {
    const BandPlace& band = placed->bands()[b];
    // Not a header of background alone: the captions' rule is in it.
    int ruled = 0;
    for (int x = 0; x < picture.width; x++)
      ruled += picture.At(x, band.y + 16 / 2 + 2 * 16 + 4) == 0xA0A0A0;
    EXPECT_GT(ruled, 0) << "band " << b;
    for (int row : {13, 26, 39}) {
      // The previous row's end, then the header, then the row.
      const int top =
          band.y + kHeader + row * band.row_height + (row / 13 - 1) * kHeader;
      ASSERT_EQ(band.RowTop(row), top + kHeader);
      int wrong = 0, first = -1;
      for (int y = 0; y < kHeader; y++)
        for (int x = 0; x < picture.width; x++)
          if (picture.At(x, top + y) != picture.At(x, band.y + y)) {
            if (wrong++ == 0) first = y;
          }
      EXPECT_EQ(wrong, 0) << "band " << b << ", before row " << row + 1
                          << ": first at header row " << first;
    }
  }
}

// Magnified, no outline hides ink: every glyph pixel of a source's cell
// shows its own gray (255 less its coverage, from FreeType) in most of its
// square, whatever the box's outline crosses.
TEST_P(SheetPictureTest, EveryGlyphPixelShowsItsInkWhenMagnified) {
  const Picture& picture = made_->picture;
  const auto placed = PlacedSheet();
  ASSERT_NE(placed, nullptr);
  const ExpectedSheet& sheet = *placed;
  std::string faults;
  int checked = 0;
  for (size_t b = 0; b < sheet.bands().size(); b++) {
    const BandPlace& band = sheet.bands()[b];
    for (size_t g = 0; g < band.groups.size(); g++) {
      const GroupPlace& group = band.groups[g];
      if (group.zoom == 1) continue;
      const int z = group.zoom;
      for (int character = 0; character < 52; character++)
        for (int column = 0; column < sheet.Sources(); column++) {
          const Rendered& glyph = sheet.Glyph(
              static_cast<int>(b), static_cast<int>(g), character, column);
          if (glyph.failed || glyph.oversized) continue;
          const Area cell = sheet.CellArea(
              static_cast<int>(b), static_cast<int>(g), character, column);
          for (int r = 0; r < glyph.rows; r++)
            for (int c = 0; c < glyph.width; c++) {
              const int x = glyph.left + c - group.box.left;
              const int y = -glyph.top + r - group.box.top;
              if (x < 0 || y < 0 || x >= group.box.Width() ||
                  y >= group.box.Height())
                continue;
              const uint32_t gray = (255u - glyph.At(c, r)) * 0x010101u;
              int shown = 0;
              for (int dy = 0; dy < z; dy++)
                for (int dx = 0; dx < z; dx++)
                  if (picture.At(cell.left + x * z + dx,
                                 cell.top + y * z + dy) == gray)
                    shown++;
              checked++;
              if (shown < (z - 1) * (z - 1) && faults.size() < 2000)
                faults += "glyph pixel (" + std::to_string(c) + ", " +
                          std::to_string(r) + ") of column " +
                          std::to_string(column) + " shows its ink in " +
                          std::to_string(shown) + " of " +
                          std::to_string(z * z) + "\n";
            }
        }
    }
  }
  if (GetParam().zoom != 1) {
    EXPECT_GT(checked, 0);
  }
  EXPECT_EQ(faults, "");
}

TEST_P(SheetPictureTest, AdvanceBoxesOfARowEndOnOneBaseline) {
  const PictureCase& c = GetParam();
  const Picture& picture = made_->picture;
  const auto placed = PlacedSheet();
  ASSERT_NE(placed, nullptr);
  const ExpectedSheet& sheet = *placed;
  // The outline's lowest row is the last row of the advance box, the one
  // just above the baseline; magnified, the outline lies on the box's
  // bottom edge, the picture row where the baseline's row begins. Nothing
  // else in a source's column is that blue.
  for (size_t b = 0; b < sheet.bands().size(); b++) {
    const BandPlace& band = sheet.bands()[b];
    for (int character = 0; character < 52; character++) {
      const int baseline = band.RowTop(character) + band.baseline;
      std::string off;
      for (size_t g = 0; g < band.groups.size(); g++)
        for (int column = 0; column < sheet.Sources(); column++) {
          const Rendered& glyph = sheet.Glyph(
              static_cast<int>(b), static_cast<int>(g), character, column);
          if (glyph.failed || glyph.oversized) continue;  // no box drawn
          const Area area = sheet.ColumnArea(
              static_cast<int>(b), static_cast<int>(g), character, column);
          int lowest = -1;
          for (int y = area.top; y < area.bottom; y++)
            for (int x = area.left; x < area.right; x++)
              if (picture.At(x, y) == kOutline) lowest = y;
          const int want = band.groups[g].zoom > 1 ? baseline : baseline - 1;
          if (lowest != want)
            off += " size " + std::to_string(c.sizes[g]) + " column " +
                   std::to_string(column) + " ends at " +
                   std::to_string(lowest);
        }
      EXPECT_EQ(off, "") << kWeights[c.weights[b]] << " row " << character
                         << ": boxes should end on the baseline at y "
                         << baseline;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetPictureTest,
                         ::testing::ValuesIn(kPictureCases),
                         [](const ::testing::TestParamInfo<PictureCase>& i) {
                           return std::string(i.param.name);
                         });

// Overlays counted by hand, in unzoomed pixels, on the fixtures at 10 px
// (edges on whole pixels) and the threshold glyph at 16 px.
struct CountCase {
  const char* name;
  PictureCase run;
  uint32_t codepoint;
  const char* other;
  int only_reference, only_other, both, neither;
  int faint_both;  // light gray: coverage under 128 in both, ink in neither
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

// The runs the counts are taken from.
// clang-format off
const PictureCase kRegular10 =        {"Regular10",        "Variants",  {"--sizes", "10", "--weight", "regular"},                   {10}, {0}, 0, 0};
const PictureCase kBold10 =           {"Bold10",           "Variants",  {"--sizes", "10", "--weight", "bold"},                      {10}, {1}, 0, 0};
const PictureCase kBold10AgainstRos = {"Bold10AgainstRos", "Variants",  {"--sizes", "10", "--weight", "bold", "--reference", "Ros"}, {10}, {1}, 1, 0};
const PictureCase kThreshold16 =      {"Threshold16",      "Threshold", {"--sizes", "16", "--weight", "regular"},                   {16}, {0}, 0, 0};

const CountCase kCountCases[] = {
    // name                      run                 codepoint other   orange blue gray white light gray
    // Gimel 3 x 7 moved one right and one up: 4 x 8 in all.
    {"MovedGimelAllFourColours", kRegular10,         0x05D2,   "Wine", 9,     9,   12,  2,    0},
    // He's bar two pixels longer in Ros bold: 6 x 6 in all.
    {"LongerBarOnlyInOther",     kBold10,            0x05D4,   "Ros",  0,     2,   13,  21,   0},
    {"LongerBarOnlyInReference", kBold10AgainstRos,  0x05D4,   "Win",  2,     0,   13,  21,   0},
    // Wine bold lacks dalet: its .notdef (4 x 7) over dalet (4 x 5).
    {"NotdefOverMissingDalet",   kBold10,            0x05D3,   "Wine", 0,     8,   20,  0,    0},
    {"SameAlefAllBoth",          kRegular10,         0x05D0,   "Ros",  0,     0,   35,  0,    0},
    // Alef of the edges font against itself: 5 x 3, of which the column at
    // 0 is no ink (white), the corner at 127 is faint in both (light gray,
    // not white: faint ink is shown), the column at 128 is ink.
    {"ThresholdCornerIsNotInk",  kThreshold16,       0x05D0,   "Wine", 0,     0,   11,  3,    1},
};
// clang-format on

class SheetOverlayCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(SheetOverlayCountTest, ColoursCountedByHand) {
  const CountCase& c = GetParam();
  const Made& made = MakeSheet(c.run);
  ASSERT_TRUE(made.run.exited) << made.run.err;
  ASSERT_EQ(made.run.exit_code, 0) << made.run.err;
  ASSERT_EQ(made.picture.error, "");
  Renderer renderer;
  ExpectedSheet sheet(renderer, RequestOf(c.run, *made.folder));
  ASSERT_EQ(sheet.Place(made.picture), "");
  const auto& characters = SheetCharacters();
  const int character = static_cast<int>(
      std::find(characters.begin(), characters.end(), c.codepoint) -
      characters.begin());
  ASSERT_LT(character, 52);
  const int other = SourceIndex(c.other);
  int column = -1;
  for (int k = sheet.Sources(); k < sheet.Columns(); k++)
    if (sheet.SourceOf(k) == other) column = k;
  ASSERT_GE(column, 0) << c.other << " is the reference";
  const Area cell = sheet.CellArea(0, 0, character, column);
  std::map<uint32_t, int> counts;
  for (int y = cell.top; y < cell.bottom; y++)
    for (int x = cell.left; x < cell.right; x++)
      counts[made.picture.At(x, y)]++;
  const int zoom = sheet.bands()[0].groups[0].zoom;
  const int square = zoom * zoom;
  EXPECT_EQ(counts[kOnlyReference], c.only_reference * square);
  EXPECT_EQ(counts[kOnlyOther], c.only_other * square);
  EXPECT_EQ(counts[kBoth], c.both * square);
  EXPECT_EQ(counts[kNeither], c.neither * square);
  EXPECT_EQ(counts[kFaintBoth], c.faint_both * square);
  EXPECT_EQ(counts[kFaintReference] + counts[kFaintOther], 0);
  const int others = (cell.right - cell.left) * (cell.bottom - cell.top) -
                     counts[kOnlyReference] - counts[kOnlyOther] -
                     counts[kBoth] - counts[kNeither] - counts[kFaintBoth];
  EXPECT_EQ(counts[kBackground], others) << "a colour of no meaning";
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetOverlayCountTest,
                         ::testing::ValuesIn(kCountCases),
                         [](const ::testing::TestParamInfo<CountCase>& i) {
                           return std::string(i.param.name);
                         });

// The fixtures do what the cases above count on: FreeType's coverage at the
// pixels that sit on either side of the ink threshold.
TEST(SheetFixture, EdgesFontGivesCoverage127And128) {
  struct Pixel {
    const char* name;
    int column, row, coverage;
  };
  // clang-format off
  const Pixel pixels[] = {
      {"half a column, top row",    1, 0, 128},
      {"half a column, bottom row", 1, 2, 128},
      {"34/64 by 60/64 corner",     4, 0, 127},
      {"34/64 under the corner",    4, 1, 136},
  };
  // clang-format on
  Renderer renderer;
  const Rendered alef = renderer.Render(FixturePath("edges"), 16, 0x05D0);
  ASSERT_FALSE(alef.failed);
  ASSERT_EQ(alef.width, 5);
  ASSERT_EQ(alef.rows, 3);
  for (const Pixel& p : pixels)
    EXPECT_EQ(alef.At(p.column, p.row), p.coverage) << p.name;
}

}  // namespace
}  // namespace glyphmere_test
