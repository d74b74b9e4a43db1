// The sheet's text as a whole process: the text table, every row and field,
// against the fixture fonts' anchors and FreeType (text_reference.h), under
// every hinting mode; each status on the font that shows it; the marks'
// gate on both sides; the exit codes of bad text and bad text options; and
// the built-in lines on the demo fonts.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <fstream>
#include <sstream>

#include "reference.h"
#include "sheet_run.h"
#include "startup/startup_cases.h"
#include "text_reference.h"

namespace glyphmere_test {
namespace {

namespace fs = std::filesystem;

constexpr char kTextHeader[] =
    "size,weight,line,char,codepoint,source,glyph,x,y,advance,dx,dy,ink_dx,"
    "ink_dy,status";
// HarfBuzz scales anchors with its own rounding, at most 1/64 px off the
// exact value, and the table gives two decimals.
constexpr double kTolerance = 0.02;

// The lines of the cases. Marks are typed in the order the shaper puts
// them in (dagesh, then a vowel, then meteg) except in kOtherOrder, whose
// rows must still come in the order typed.
// clang-format off
const char kBetQamats[] = "\u05D1\u05B8";
const char kBetDageshQamatsMeteg[] = "\u05D1\u05BC\u05B8\u05BD";
const char kOtherOrder[] = "\u05D1\u05B8\u05BC";
const char kShin[] = "\u05E9\u05BC\u05C1\u05B8 \u05E9\u05C1";
const char kVav[] = "\u05D5\u05B9 \u05D5\u05BC";
const char kDescenders[] = "\u05DC\u05B9 \u05E7\u05B8 \u05DF\u05B4";
const char kPatahMeteg[] = "\u05D0\u05B7 \u05D1\u05B4 \u05E7\u05B7\u05BD";
const char kWord[] = "\u05E7\u05D5\u05B9\u05DC \u05D1\u05BC\u05B8";
// qof (which fails to load in the "failed" font) last, so leftmost.
const char kQofLast[] = "\u05D1\u05B8 \u05E7\u05B8";
const char kHolam[] = "\u05D5\u05B9";
// Bet, a point, alef, bet: what a wider bet does to the letters after it.
const char kBetAlefBet[] = "\u05D1\u05B8\u05D0\u05D1";
// A point between bet and the dagesh a font composes with it.
const char kBetHolamDagesh[] = "\u05D1\u05B9\u05BC";
// Bet with each point the "drawn" font draws where bet's anchors put it.
const char kBetPoints[] =
    "\u05D1\u05B8 \u05D1\u05B7 \u05D1\u05B4 \u05D1\u05BC \u05D1\u05B9";
// clang-format on

const std::vector<std::string> kAllLines = {
    kBetQamats, kBetDageshQamatsMeteg, kOtherOrder, kShin,
    kVav,       kDescenders,           kPatahMeteg, kWord};

// A folder with the text fixtures of Win, Ros and Wine, each for both
// weights.
class TextFolder : public SheetFolder {
 public:
  // The first three variants as the six files.
  explicit TextFolder(const std::array<std::string, 3>& variants) {
    for (int i = 0; i < 6; i++)
      fs::copy_file(TextFixturePath(variants[i / 2]), fonts() / LocalName(i));
  }
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Joined(const std::vector<std::string>& fields) {
  std::string text;
  for (size_t i = 0; i < fields.size(); i++) text += (i ? "," : "") + fields[i];
  return text;
}

// A table number as the 26.6 value it was written from: two decimals tell
// 64ths apart.
int64_t Units(const std::string& field) {
  return std::llround(std::stod(field) * 64);
}

// Rounded to whole pixels as the glyphs are drawn: to the nearest, halves
// upward.
int64_t Drawn(int64_t units) {
  return static_cast<int64_t>(std::floor((units + 32) / 64.0));
}

// The columns.
enum Column {
  kSize,
  kWeight,
  kLine,
  kChar,
  kCode,
  kSource,
  kGlyph,
  kX,
  kY,
  kAdvance,
  kDx,
  kDy,
  kInkDx,
  kInkDy,
  kStatus,
  kColumns
};

std::string Hex(uint32_t codepoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", codepoint);
  return text;
}

// A table figure with two decimals in hundredths.
int64_t Hundredths(const std::string& field) {
  return std::llround(std::stod(field) * 100);
}

// The status of `row` against `ref`, both as the table gives them, by the
// rule: a glyph that cannot be loaded or rendered is failed; glyph 0 where
// the reference's is not, missing (whether or not the reference composes
// it); drawn within another character's glyph (an empty glyph field) in one
// and not the other, composed; in both, same. A mark on a letter whose ink
// lands (ink_dx, ink_dy) within half a pixel of the reference's in both
// directions is same, else moved; where one of the two has no ink, the
// offsets rounded as drawn decide. Any other character is same when its
// advance rounded as drawn equals the reference's, else advance.
std::string StatusByRule(const std::vector<std::string>& row,
                         const std::vector<std::string>& ref,
                         const ExpectedCharacter& expected, bool mark) {
  if (expected.failed) return "failed";
  const bool composed = row[kGlyph].empty(), ref_composed = ref[kGlyph].empty();
  if (!composed && row[kGlyph] == "0" && ref[kGlyph] != "0") return "missing";
  if (composed != ref_composed) return "composed";
  if (composed) return "same";
  if (mark && (!row[kDx].empty() || !ref[kDx].empty())) {
    if (row[kDx].empty() != ref[kDx].empty()) return "moved";
    if (!row[kInkDx].empty() && !ref[kInkDx].empty()) {
      const int64_t x = Hundredths(row[kInkDx]) - Hundredths(ref[kInkDx]);
      const int64_t y = Hundredths(row[kInkDy]) - Hundredths(ref[kInkDy]);
      return std::abs(x) > 50 || std::abs(y) > 50 ? "moved" : "same";
    }
    auto drawn = [](const std::vector<std::string>& r, Column at,
                    Column offset) {
      const int64_t position = Units(r[at]);
      return Drawn(position) - Drawn(position - Units(r[offset]));
    };
    return drawn(row, kX, kDx) == drawn(ref, kX, kDx) &&
                   drawn(row, kY, kDy) == drawn(ref, kY, kDy)
               ? "same"
               : "moved";
  }
  return Drawn(Units(row[kAdvance])) == Drawn(Units(ref[kAdvance])) ? "same"
                                                                    : "advance";
}

// Where the ink of the mark of `rows[mark]` lands on the ink of its base,
// by the rule written out, from FreeType's bitmaps of the two glyphs at the
// places the table gives (x and y rounded to whole pixels as drawn): the
// mark's coverage-weighted centroid against the box of its base's covered
// pixels, x from the box's centre; y from the bottom edge below the box,
// the top edge above it, the centre within it. False when the mark or its
// base has no ink (or no glyph of its own, or failed).
bool ExpectedInk(TextModel* model, const std::string& variant, int size,
                 const std::vector<const std::vector<std::string>*>& rows,
                 const std::vector<ExpectedCharacter>& expected, size_t mark,
                 double* ink_dx, double* ink_dy) {
  const std::vector<std::string>& m = *rows[mark];
  if (!expected[mark].mark || m[kGlyph].empty() || m[kDx].empty()) return false;
  size_t base = mark;
  while (base > 0 && expected[base].mark) base--;
  if (expected[base].mark) return false;
  while (base > 0 && rows[base]->at(kGlyph).empty()) base--;
  const std::vector<std::string>& b = *rows[base];
  if (b[kGlyph].empty() || expected[base].failed) return false;
  auto ink = [&](const std::vector<std::string>& r) {
    return model->GlyphInk(variant, size,
                           static_cast<unsigned>(std::stoul(r[kGlyph])));
  };
  const TextModel::Ink a = ink(m), letter = ink(b);
  if (a.weight == 0 || letter.weight == 0) return false;
  const double mx = static_cast<double>(Drawn(Units(m[kX])));
  const double my = static_cast<double>(Drawn(Units(m[kY])));
  const double bx = static_cast<double>(Drawn(Units(b[kX])));
  const double by = static_cast<double>(Drawn(Units(b[kY])));
  const double cx = mx + a.cx, cy = my + a.cy;
  const double left = bx + letter.left, right = bx + letter.right;
  const double top = by + letter.top, bottom = by + letter.bottom;
  *ink_dx = cx - (left + right) / 2;
  *ink_dy = cy > bottom ? cy - bottom
            : cy < top  ? cy - top
                        : cy - (top + bottom) / 2;
  return true;
}

struct TextRun {
  ProgramRun run;
  std::vector<std::vector<std::string>> table;  // header left out
};

TextRun RunText(const TextFolder& folder, const std::vector<std::string>& lines,
                const std::string& arguments) {
  std::vector<std::string> words = Words(arguments);
  for (const std::string& line : lines)
    words.insert(words.end(), {"--text", line});
  words.insert(words.end(), {"--only", "text", "--text-csv", "text.csv"});
  TextRun out;
  out.run = RunSheet(words, folder.fonts(), folder.windows());
  out.table = ReadCsv(folder.fonts() / "text.csv");
  return out;
}

// A run of lines on fixture fonts and the table it must give.
struct TextCase {
  const char* name;
  // Win, Ros, Wine; or with `named`, any number of sources, each named
  // after its variant on the command line (--source NAME=FILE,FILE).
  std::vector<std::string> variants;
  const char* arguments;  // sizes, weights, reference, mode
  std::vector<int> sizes;
  std::vector<int> weights;
  int reference;
  int load_flags;
  FT_Render_Mode render_mode;
  std::vector<std::string> lines;
  bool named = false;

  std::string Source(int s) const { return named ? variants[s] : kSources[s]; }
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kQofLines = {kQofLast, kHolam, kBetQamats};

// clang-format off
const TextCase kTextCases[] = {
    // name                 Win, Ros, Wine                          arguments                                        sizes         weights  ref load flags              render mode            lines
    {"MovedAndComposed",    {"base", "moved", "composed"},          "--sizes 10,13,20 --weight both",                {10, 13, 20}, {0, 1},  0,  FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, kAllLines},
    {"AgainstRos",          {"base", "moved", "composed"},          "--sizes 20,13 --weight regular --reference Ros",{20, 13},     {0},     1,  FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, kAllLines},
    {"ComposedAsReference", {"base", "moved", "composed"},          "--sizes 13 --weight bold --reference Wine",     {13},         {1},     2,  FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, kAllLines},
    {"MissingUnpositioned", {"base", "missing", "unpositioned"},    "--sizes 12,20 --weight regular",                {12, 20},     {0},     0,  FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, kAllLines},
    {"Failed",              {"base", "failed", "base"},             "--sizes 10,20 --weight regular",                {10, 20},     {0},     0,  FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, kQofLines},
    {"HintingNone",         {"base", "moved", "composed"},          "--sizes 13,20 --hinting none",                  {13, 20},     {0, 1},  0,  FT_LOAD_NO_HINTING,     FT_RENDER_MODE_NORMAL, kAllLines},
    {"HintingLight",        {"base", "moved", "composed"},          "--sizes 13,20 --hinting light",                 {13, 20},     {0, 1},  0,  FT_LOAD_TARGET_LIGHT,   FT_RENDER_MODE_LIGHT,  kAllLines},
    {"HintingMono",         {"base", "moved", "composed"},          "--sizes 13,20 --hinting mono",                  {13, 20},     {0, 1},  0,  FT_LOAD_TARGET_MONO,    FT_RENDER_MODE_MONO,   kAllLines},
    {"HintingAuto",         {"base", "moved", "composed"},          "--sizes 13,20 --hinting auto",                  {13, 20},     {0, 1},  0,  FT_LOAD_FORCE_AUTOHINT, FT_RENDER_MODE_NORMAL, kAllLines},
    {"HintingNativeByName", {"base", "moved", "composed"},          "--sizes 13 --hinting native --weight regular",  {13},         {0},     0,  FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, kAllLines},
    {"OneJob",              {"base", "moved", "composed"},          "--sizes 13 --jobs 1",                           {13},         {0, 1},  0,  FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, kAllLines},
    {"FiveNamedSources",    {"base", "moved", "composed", "missing", "unpositioned"}, "--sizes 12,20 --reference moved", {12, 20}, {0, 1}, 1, FT_LOAD_DEFAULT, FT_RENDER_MODE_NORMAL, kAllLines, true},
    {"OneNamedSource",      {"composed"},                           "--sizes 13",                                    {13},         {0, 1},  0,  FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, kAllLines, true},
    {"TwoNamedSources",     {"base", "failed"},                     "--sizes 10,20 --weight regular",                {10, 20},     {0},     0,  FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, kQofLines, true},
    {"DrawnAndWide",        {"base", "drawn", "wide"},              "--sizes 10,13,20 --weight both",                {10, 13, 20}, {0, 1},  0,  FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, kAllLines},
    {"DrawnAsReference",    {"base", "drawn", "wide"},              "--sizes 13 --weight regular --reference Ros",   {13},         {0},     1,  FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, kAllLines},
    {"DrawnHintingMono",    {"base", "drawn", "wide"},              "--sizes 12 --weight regular --hinting mono",    {12},         {0},     0,  FT_LOAD_TARGET_MONO,    FT_RENDER_MODE_MONO,   kAllLines},
    {"ComposingVariants",   {"composed", "nodagesh", "composedfailed"}, "--sizes 13,20 --weight regular",            {13, 20},     {0},     0,  FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, kAllLines},
};
// clang-format on

class SheetTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(SheetTextTest, RowsMatchTheAnchors) {
  const TextCase& c = GetParam();
  std::array<std::string, 3> three;
  for (int s = 0; s < 3; s++)
    three[s] = c.variants[std::min<size_t>(s, c.variants.size() - 1)];
  TextFolder folder(three);
  TextModel model(c.load_flags, c.render_mode);
  ASSERT_TRUE(model.ok());
  std::string arguments = c.arguments;
  if (c.named)
    for (const std::string& v : c.variants)
      arguments += " --source " + v + "=" + TextFixturePath(v) + "," +
                   TextFixturePath(v);
  const int sources = static_cast<int>(c.variants.size());
  const TextRun got = RunText(folder, c.lines, arguments);
  ASSERT_TRUE(got.run.exited) << got.run.err;
  ASSERT_EQ(got.run.exit_code, 0) << got.run.err;
  ASSERT_FALSE(got.table.empty());
  EXPECT_EQ(Joined(got.table[0]), kTextHeader);

  // The rows nest size, weight, line, character, source.
  std::vector<std::string> faults;
  size_t at = 1;
  for (int size : c.sizes)
    for (int weight : c.weights)
      for (size_t l = 0; l < c.lines.size(); l++) {
        const std::u32string line = CodePoints(c.lines[l]);
        std::vector<std::vector<ExpectedCharacter>> expected(sources);
        for (int s = 0; s < sources; s++) {
          std::string error;
          expected[s] = model.Line(c.variants[s], size, line, &error);
          ASSERT_EQ(error, "");
        }
        // The line's rows of each source by character, for the marks'
        // bases.
        std::vector<std::vector<const std::vector<std::string>*>> line_rows(
            sources);
        for (size_t ch = 0; ch < line.size(); ch++)
          for (int s = 0; s < sources; s++) {
            const size_t row =
                at + static_cast<size_t>(sources) * ch + static_cast<size_t>(s);
            if (row >= got.table.size() || got.table[row].size() != kColumns) {
              FAIL() << "row " << row << " is missing or not " << kColumns
                     << " fields";
            }
            line_rows[s].push_back(&got.table[row]);
          }
        for (size_t ch = 0; ch < line.size(); ch++) {
          std::vector<const std::vector<std::string>*> rows(sources);
          for (int s = 0; s < sources; s++, at++) rows[s] = &got.table[at];
          for (int s = 0; s < sources; s++) {
            const std::vector<std::string>& row = *rows[s];
            const ExpectedCharacter& e = expected[s][ch];
            std::ostringstream where;
            where << "row " << at - sources + s << " (" << Joined(row) << "): ";
            auto fault = [&](const std::string& what) {
              faults.push_back(where.str() + what);
            };
            const std::string keys[] = {
                std::to_string(size), kWeights[weight], std::to_string(l + 1),
                std::to_string(ch),   Hex(line[ch]),    c.Source(s)};
            for (int k = 0; k <= kSource; k++)
              if (row[k] != keys[k])
                fault("field " + std::to_string(k) + " should be " + keys[k]);
            auto near = [&](Column column, double value, const char* name) {
              if (row[column].empty() ||
                  std::fabs(std::stod(row[column]) - value) > kTolerance) {
                char text[64];
                std::snprintf(text, sizeof text, "%s should be %.3f", name,
                              value);
                fault(text);
              }
            };
            auto empty = [&](Column from, Column to, const char* why) {
              for (int k = from; k <= to; k++)
                if (!row[k].empty())
                  fault(std::string(why) + ": field " + std::to_string(k) +
                        " not empty");
            };
            if (e.failed) {
              empty(kGlyph, kInkDy, "failed");
            } else if (e.composed) {
              empty(kGlyph, kInkDy, "composed");
            } else {
              if (row[kGlyph] != std::to_string(e.glyph))
                fault("glyph should be " + std::to_string(e.glyph));
              near(kAdvance, e.advance, "advance");
              if (e.placed) {
                near(kX, e.x, "x");
                near(kY, e.y, "y");
              }
              if (!e.has_offset) {
                empty(kDx, kDy, "not a mark on a base");
              } else if (e.placed) {
                near(kDx, e.dx, "dx");
                near(kDy, e.dy, "dy");
              } else if (row[kDx].empty() || row[kDy].empty()) {
                fault("a mark's offset is empty");
              }
              double ink_dx = 0, ink_dy = 0;
              if (ExpectedInk(&model, c.variants[s], size, line_rows[s],
                              expected[s], ch, &ink_dx, &ink_dy)) {
                near(kInkDx, ink_dx, "ink_dx");
                near(kInkDy, ink_dy, "ink_dy");
              } else {
                empty(kInkDx, kInkDy, "no ink to place");
              }
            }
            const std::string status =
                s == c.reference
                    ? "reference"
                    : StatusByRule(row, *rows[c.reference], e, e.mark);
            if (row[kStatus] != status) fault("status should be " + status);
          }
        }
      }
  EXPECT_EQ(at, got.table.size()) << "rows past the last expected one";
  std::string report;
  for (size_t i = 0; i < faults.size() && i < 30; i++)
    report += faults[i] + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first:\n"
                              << report;
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetTextTest, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& i) {
                           return std::string(i.param.name);
                         });

// The model's own footing, worked by hand from scripts/text-fixture.txt at
// 20 px (0.02 px a unit): qamats on bet is bet's anchor (310, -20) less
// qamats' (-200, -50): 510 right and 30 up, 10.2 px and -0.6 px; the moved
// font adds (120, -70): 12.6 px and 0.8 px; meteg on that qamats adds the
// mark-to-mark anchor (-130, -230) less meteg's (-200, -40): 1.4 px and
// 3.8 px more.
TEST(SheetText, ModelOnHandWorkedAnchors) {
  TextModel model;
  ASSERT_TRUE(model.ok());
  struct Worked {
    const char* variant;
    const char* line;
    size_t character;
    double dx, dy;
  };
  // clang-format off
  const Worked worked[] = {
      {"base",  kBetQamats,            1, 10.2, -0.6},
      {"moved", kBetQamats,            1, 12.6,  0.8},
      {"base",  kBetDageshQamatsMeteg, 3, 11.6,  3.2},
      {"moved", kBetDageshQamatsMeteg, 3, 14.0,  4.6},
  };
  // clang-format on
  for (const Worked& w : worked) {
    std::string error;
    const auto rows = model.Line(w.variant, 20, CodePoints(w.line), &error);
    ASSERT_EQ(error, "");
    ASSERT_LT(w.character, rows.size());
    EXPECT_TRUE(rows[w.character].has_offset) << w.variant;
    EXPECT_NEAR(rows[w.character].dx, w.dx, 1e-9) << w.variant;
    EXPECT_NEAR(rows[w.character].dy, w.dy, 1e-9) << w.variant;
  }
}

// A font whose points are zero-advance glyphs drawn where the anchored
// font's anchors put them on bet ("drawn") against the anchored font. At
// 200 px every anchor offset is whole pixels, so the two draw the same
// pixels and each point's ink_dx and ink_dy are the anchored one's exactly;
// at 20 px the anchored origin is rounded to whole pixels where the drawn
// outline is not, and the ink lands within half a pixel. Either way the
// point is same, while its origin's offset (dx, dy) is the anchored one's
// less the whole anchor offset, which the model gives.
TEST(SheetText, PointsDrawnLeftOfTheirOriginLandAsAnchoredOnes) {
  TextFolder folder({"base", "drawn", "base"});
  TextModel model;
  ASSERT_TRUE(model.ok());
  const std::vector<int> sizes = {20, 200};
  const TextRun got =
      RunText(folder, {kBetPoints}, "--weight regular --sizes 20,200");
  ASSERT_EQ(got.run.exit_code, 0) << got.run.err;
  const std::u32string line = CodePoints(kBetPoints);
  ASSERT_EQ(got.table.size(), 1 + sizes.size() * 3 * line.size());
  int marks = 0;
  for (size_t g = 0; g < sizes.size(); g++) {
    std::string error;
    const auto anchored = model.Line("base", sizes[g], line, &error);
    ASSERT_EQ(error, "");
    for (size_t ch = 0; ch < line.size(); ch++) {
      if (!anchored[ch].mark) continue;
      const size_t at = 1 + (g * line.size() + ch) * 3;
      const auto& win = got.table[at];
      const auto& ros = got.table[at + 1];
      SCOPED_TRACE(Joined(ros));
      marks++;
      ASSERT_FALSE(win[kInkDx].empty() || ros[kInkDx].empty());
      const int64_t allowed = sizes[g] == 200 ? 0 : 50;
      EXPECT_LE(std::abs(Hundredths(ros[kInkDx]) - Hundredths(win[kInkDx])),
                allowed);
      EXPECT_LE(std::abs(Hundredths(ros[kInkDy]) - Hundredths(win[kInkDy])),
                allowed);
      EXPECT_EQ(ros[kStatus], "same");
      EXPECT_NEAR(std::stod(win[kDx]) - std::stod(ros[kDx]), anchored[ch].dx,
                  kTolerance);
      EXPECT_NEAR(std::stod(win[kDy]) - std::stod(ros[kDy]), anchored[ch].dy,
                  kTolerance);
    }
  }
  EXPECT_EQ(marks, 10);
}

// The "moved" font moves bet's anchor for qamats by (120, -70) units
// (scripts/text-fixture.txt): right and down by 0.12 and 0.07 px a pixel of
// size. The origin's offset moves by that exactly; the ink by the change of
// the origin as drawn (whole pixels, within one of the exact change), since
// the glyphs are the same; and the point is moved wherever that is over
// half a pixel.
TEST(SheetText, AMovedAnchorMovesInkAndOriginByTheChange) {
  TextFolder folder({"base", "moved", "base"});
  const std::vector<int> sizes = {10, 13, 20, 31};
  const TextRun got =
      RunText(folder, {kBetQamats}, "--weight regular --sizes 10,13,20,31");
  ASSERT_EQ(got.run.exit_code, 0) << got.run.err;
  ASSERT_EQ(got.table.size(), 1 + sizes.size() * 3 * 2);
  for (size_t g = 0; g < sizes.size(); g++) {
    const auto& win = got.table[1 + g * 6 + 3];
    const auto& ros = got.table[1 + g * 6 + 4];
    SCOPED_TRACE(Joined(ros));
    const double scale = sizes[g] / 1000.0;
    EXPECT_NEAR(std::stod(ros[kDx]) - std::stod(win[kDx]), 120 * scale,
                kTolerance);
    EXPECT_NEAR(std::stod(ros[kDy]) - std::stod(win[kDy]), 70 * scale,
                kTolerance);
    // Bet is drawn at the same place in both lines.
    ASSERT_EQ(got.table[1 + g * 6][kX], got.table[1 + g * 6 + 1][kX]);
    const int64_t drawn_x = Drawn(Units(ros[kX])) - Drawn(Units(win[kX]));
    const int64_t drawn_y = Drawn(Units(ros[kY])) - Drawn(Units(win[kY]));
    const int64_t ink_x = Hundredths(ros[kInkDx]) - Hundredths(win[kInkDx]);
    const int64_t ink_y = Hundredths(ros[kInkDy]) - Hundredths(win[kInkDy]);
    EXPECT_EQ(ink_x, 100 * drawn_x);
    EXPECT_LT(std::fabs(ink_x / 100.0 - 120 * scale), 1.0);
    // Below the letter in both, so that y is from its bottom edge in both.
    EXPECT_GT(std::stod(win[kInkDy]), 0);
    EXPECT_EQ(ink_y, 100 * drawn_y);
    EXPECT_LT(std::fabs(ink_y / 100.0 - 70 * scale), 1.0);
    const bool moved = std::abs(ink_x) > 50 || std::abs(ink_y) > 50;
    EXPECT_EQ(ros[kStatus], moved ? "moved" : "same");
  }
}

// The text summary's line per source: the marks moved by their ink, the
// largest change of a moved mark's ink (two decimals, with its line and
// character), the letters whose own advance differs; all worked out from
// the table by the rule.
TEST(SheetText, SummaryCountsWhatTheTableShows) {
  TextFolder folder({"base", "moved", "wide"});
  const std::vector<std::string> lines = {kBetQamats, kBetAlefBet, kBetPoints,
                                          kBetDageshQamatsMeteg};
  const TextRun got = RunText(folder, lines, "--weight regular --sizes 20");
  ASSERT_EQ(got.run.exit_code, 0) << got.run.err;
  for (int s : {1, 2}) {
    int moved = 0, advances = 0;
    int64_t largest = -1;
    std::string where;
    for (size_t i = 1; i < got.table.size(); i++) {
      const auto& row = got.table[i];
      if (row[kSource] != kSources[s]) continue;
      if (row[kStatus] == "advance") advances++;
      if (row[kStatus] != "moved") continue;
      moved++;
      const auto& ref = got.table[i - static_cast<size_t>(s)];
      const int64_t change =
          std::max(std::abs(Hundredths(row[kInkDx]) - Hundredths(ref[kInkDx])),
                   std::abs(Hundredths(row[kInkDy]) - Hundredths(ref[kInkDy])));
      if (change > largest) {
        largest = change;
        where = ", line " + row[kLine] + " char " + row[kChar] + ")";
      }
    }
    char text[160];
    std::snprintf(text, sizeof text, "text: marks moved %d", moved);
    std::string want = text;
    if (largest >= 0) {
      std::snprintf(text, sizeof text, " (largest %.2f px", largest / 100.0);
      want += text + where;
    }
    want +=
        "  composed differently 0  advances differ " + std::to_string(advances);
    std::snprintf(text, sizeof text, "%-4s vs Win   ", kSources[s]);
    want = text + want;
    SCOPED_TRACE(got.run.out);
    EXPECT_NE(got.run.out.find(want), std::string::npos) << want;
  }
}

// A text table written before the ink columns (tests/sheet/data, made by
// that version on "base", "wide" and "moved", with one row edited to what
// a version judging letters by their place wrote: alef after Ros's wider
// bet "moved"), given as the baseline of the same run now. Its letters'
// "moved" are read as "advance" where their advance differs (Ros's bets at
// 20 px) and as "same" where it does not (that alef); its marks, which
// have no ink, are compared by their offsets as drawn. So every row is
// unchanged, and the gate passes.
TEST(SheetText, ATableWrittenBeforeTheInkIsStillABaseline) {
  TextFolder folder({"base", "wide", "moved"});
  fs::copy_file(std::string(GLYPHMERE_SOURCE_DIR) +
                    "/tests/sheet/data/text-table-before-ink.csv",
                folder.fonts() / "old.csv");
  const TextRun got = RunText(
      folder, {kBetAlefBet, kBetDageshQamatsMeteg},
      "--sizes 13,20 --weight regular --text-baseline old.csv --changes-csv "
      "changes.csv --fail-on-regression");
  ASSERT_TRUE(got.run.exited) << got.run.err;
  EXPECT_EQ(got.run.exit_code, 0) << got.run.err;
  const auto old = ReadCsv(folder.fonts() / "old.csv");
  ASSERT_EQ(got.table.size(), old.size());
  int advances = 0, letters_read_same = 0, marks_with_ink = 0;
  for (size_t i = 1; i < old.size(); i++) {
    const auto& now = got.table[i];
    const auto& before = old[i];
    ASSERT_EQ(before.size(), 13u);
    for (int k = 0; k <= kDy; k++) ASSERT_EQ(now[k], before[k]) << Joined(now);
    if (now[kStatus] == "advance") advances++;
    if (before[12] == "moved" && now[kStatus] == "same") letters_read_same++;
    if (!now[kInkDx].empty()) marks_with_ink++;
  }
  EXPECT_EQ(advances, 3);
  EXPECT_EQ(letters_read_same, 1);
  EXPECT_GT(marks_with_ink, 0);
  const auto changes = ReadCsv(folder.fonts() / "changes.csv");
  EXPECT_EQ(changes.size(), 1u) << "only the header";
  EXPECT_NE(
      got.run.out.find("changes in the text against old.csv:  unchanged " +
                       std::to_string(old.size() - 1) +
                       "  improved 0  regressed 0  new 0  gone 0"),
      std::string::npos)
      << got.run.out;
}

// Each status on the character that shows it, so that the rule above
// cannot agree with the program by both saying nothing changed.
struct StatusCase {
  const char* name;
  std::array<std::string, 3> variants;
  int size;
  const char* line;
  int character;
  const char* source;
  const char* status;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const StatusCase kStatusCases[] = {
    // name                     Win, Ros, Wine                        size line                   char source  status
    {"ReferenceRow",            {"base", "moved", "composed"},        20,  kBetQamats,            1,   "Win",  "reference"},
    {"CopyIsSame",              {"base", "base", "base"},             13,  kBetQamats,            1,   "Ros",  "same"},
    {"MovedAnchorIsMoved",      {"base", "moved", "composed"},        20,  kBetQamats,            1,   "Ros",  "moved"},
    {"MetegOnMovedIsMoved",     {"base", "moved", "composed"},        20,  kBetDageshQamatsMeteg, 3,   "Ros",  "moved"},
    {"LetterUnderMovedIsSame",  {"base", "moved", "composed"},        20,  kBetQamats,            0,   "Ros",  "same"},
    {"UntouchedMarkIsSame",     {"base", "moved", "composed"},        20,  kBetDageshQamatsMeteg, 1,   "Ros",  "same"},
    {"DageshInLigatureComposed",{"base", "moved", "composed"},        20,  kBetDageshQamatsMeteg, 1,   "Wine", "composed"},
    {"DageshTypedLastComposed", {"base", "moved", "composed"},        20,  kOtherOrder,           2,   "Wine", "composed"},
    {"LigatureLetterIsSame",    {"base", "moved", "composed"},        20,  kBetDageshQamatsMeteg, 0,   "Wine", "same"},
    {"BothComposedIsSame",      {"composed", "moved", "composed"},    20,  kBetDageshQamatsMeteg, 1,   "Wine", "same"},
    {"LackedPointIsMissing",    {"base", "missing", "unpositioned"},  20,  kBetQamats,            1,   "Ros",  "missing"},
    {"NoPositioningIsMoved",    {"base", "missing", "unpositioned"},  20,  kBetQamats,            1,   "Wine", "moved"},
    {"UnloadableLetterFailed",  {"base", "failed", "base"},           20,  kQofLast,              3,   "Ros",  "failed"},
    {"UnloadablePointFailed",   {"base", "failed", "base"},           20,  kHolam,                1,   "Ros",  "failed"},
    {"MarkOnFailedLetterSame",  {"base", "failed", "base"},           20,  kQofLast,              4,   "Ros",  "same"},
    {"ZeroAdvancePointIsSame",  {"base", "drawn", "base"},            20,  kBetQamats,            1,   "Ros",  "same"},
    {"ZeroAdvanceDageshIsSame", {"base", "drawn", "base"},            13,  kBetPoints,            10,  "Ros",  "same"},
    {"WiderLetterIsAdvance",    {"base", "wide", "base"},             20,  kBetAlefBet,           0,   "Ros",  "advance"},
    {"PointOnWiderLetterSame",  {"base", "wide", "base"},             20,  kBetAlefBet,           1,   "Ros",  "same"},
    {"LetterAfterWiderIsSame",  {"base", "wide", "base"},             20,  kBetAlefBet,           2,   "Ros",  "same"},
    {"NextWiderLetterAdvance",  {"base", "wide", "base"},             20,  kBetAlefBet,           3,   "Ros",  "advance"},
    {"LackedAgainstComposed",   {"composed", "nodagesh", "composed"}, 20,  kBetDageshQamatsMeteg, 1,   "Ros",  "missing"},
    {"ComposedAfterFailedPoint",{"base", "composedfailed", "base"},   20,  kBetHolamDagesh,       2,   "Ros",  "composed"},
    {"FailedPointBeforeDagesh", {"base", "composedfailed", "base"},   20,  kBetHolamDagesh,       1,   "Ros",  "failed"},
    {"ReferenceLetterFailed",   {"failed", "base", "base"},           20,  kQofLast,              3,   "Win",  "failed"},
    {"ReferencePointFailed",    {"failed", "base", "base"},           20,  kHolam,                1,   "Win",  "failed"},
    {"ReferenceMarkOnFailed",   {"failed", "base", "base"},           20,  kQofLast,              4,   "Win",  "reference"},
};
// clang-format on

class SheetTextStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(SheetTextStatusTest, Shows) {
  const StatusCase& c = GetParam();
  TextFolder folder(
      std::array<std::string, 3>{c.variants[0], c.variants[1], c.variants[2]});
  const TextRun got = RunText(
      folder, {c.line}, "--weight regular --sizes " + std::to_string(c.size));
  ASSERT_TRUE(got.run.exited) << got.run.err;
  ASSERT_EQ(got.run.exit_code, 0) << got.run.err;
  const int source = SourceIndex(c.source);
  const size_t at = 1 + 3 * static_cast<size_t>(c.character) + source;
  ASSERT_LT(at, got.table.size());
  const auto& row = got.table[at];
  ASSERT_EQ(row.size(), static_cast<size_t>(kColumns));
  EXPECT_EQ(row[kChar], std::to_string(c.character));
  EXPECT_EQ(row[kSource], c.source);
  EXPECT_EQ(row[kStatus], c.status) << Joined(row);
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetTextStatusTest,
                         ::testing::ValuesIn(kStatusCases),
                         [](const ::testing::TestParamInfo<StatusCase>& i) {
                           return std::string(i.param.name);
                         });

// --fail-marks on both sides. At 20 px the moved font's qamats on bet is
// 2.4 px right and 1.4 px lower than the base's; as drawn (origins rounded
// to whole pixels) 3 px and 2 px.
struct GateCase {
  const char* name;
  std::array<std::string, 3> variants;
  const char* line;
  const char* arguments;
  int code;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const GateCase kGateCases[] = {
    // name                       Win, Ros, Wine                       line        arguments                        code
    {"MovedOverThreshold",        {"base", "moved", "base"},           kBetQamats, "--fail-marks 2",                1},
    {"MovedOverAsDrawn",          {"base", "moved", "base"},           kBetQamats, "--fail-marks 2.5",              1},
    {"MovedUnderThreshold",       {"base", "moved", "base"},           kBetQamats, "--fail-marks 3",                0},
    {"MovedUnderAgainstRos",      {"moved", "moved", "moved"},         kBetQamats, "--fail-marks 0 --reference Ros",0},
    {"MovedInWineOver",           {"base", "base", "moved"},           kBetQamats, "--fail-marks=1",                1},
    {"MovedWithoutGate",          {"base", "moved", "base"},           kBetQamats, "",                              0},
    {"SameAtZero",                {"base", "base", "base"},            kBetDageshQamatsMeteg, "--fail-marks 0",     0},
    {"MissingMarkFails",          {"base", "missing", "base"},         kBetQamats, "--fail-marks 1000",             1},
    {"FailedMarkFails",           {"base", "failed", "base"},          kHolam,     "--fail-marks 1000",             1},
    {"FailedLetterIsNoMark",      {"base", "failed", "base"},          kQofLast,   "--fail-marks 1000",             0},
    {"MissingInReferenceOnly",    {"missing", "base", "base"},         kBetQamats, "--fail-marks 1000",             0},
    {"DrawnPointsLandAlike",      {"base", "drawn", "drawn"},          kBetPoints, "--fail-marks 0.5",              0},
    {"WiderLetterIsNoMark",       {"base", "wide", "wide"},            kBetAlefBet, "--fail-marks 0",               0},
};
// clang-format on

class SheetMarksGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(SheetMarksGateTest, ExitCode) {
  const GateCase& c = GetParam();
  TextFolder folder(
      std::array<std::string, 3>{c.variants[0], c.variants[1], c.variants[2]});
  const TextRun got =
      RunText(folder, {c.line},
              std::string("--sizes 20 --weight regular ") + c.arguments);
  ASSERT_TRUE(got.run.exited) << got.run.err;
  EXPECT_EQ(got.run.exit_code, c.code) << got.run.err;
  // A failed gate still leaves the table whole.
  EXPECT_EQ(got.table.size(), 1 + 3 * CodePoints(c.line).size());
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetMarksGateTest,
                         ::testing::ValuesIn(kGateCases),
                         [](const ::testing::TestParamInfo<GateCase>& i) {
                           return std::string(i.param.name);
                         });

// Bad text and bad text options: the exit code, one line on standard error
// (naming the line where the text is at fault), nothing on standard output
// and no output left: neither picture, and the user's own table file as it
// was.
struct BadTextCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* file;  // written to lines.txt when not null
  size_t file_size;
  int code;
  const char* message;  // standard error exactly, or "" for one line
};

void PrintTo(const BadTextCase& c, std::ostream* os) { *os << c.name; }

std::string Bets(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; i++) text += "\u05D1";
  return text;
}

#define TEXT_FILE(literal) literal, sizeof(literal) - 1

// clang-format off
const BadTextCase kBadTextCases[] = {
    // name                 arguments                                        file                                        code message
    {"TextInvalidUtf8",     {"--text", "\u05D1", "--text", "\xD7"},          nullptr, 0,                                 65, "glyphmere-sheet: --text 2: invalid UTF-8\n"},
    {"TextOverlong",        {"--text", "\xC0\xAF"},                          nullptr, 0,                                 65, "glyphmere-sheet: --text 1: invalid UTF-8\n"},
    {"TextSurrogate",       {"--text", "\xED\xA0\x80"},                      nullptr, 0,                                 65, "glyphmere-sheet: --text 1: invalid UTF-8\n"},
    {"Text257Characters",   {"--text", "a", "--text", Bets(257)},            nullptr, 0,                                 65, "glyphmere-sheet: --text 2: more than 256 characters\n"},
    {"FileInvalidUtf8",     {"--text-file", "lines.txt"},                    TEXT_FILE("\u05D1\n\xFF\xFE\n"),            65, "glyphmere-sheet: lines.txt:2: invalid UTF-8\n"},
    {"FileCutSequence",     {"--text-file", "lines.txt"},                    TEXT_FILE("\u05D1\n\u05D1\n\xD7"),          65, "glyphmere-sheet: lines.txt:3: invalid UTF-8\n"},
    {"FileNul",             {"--text-file", "lines.txt"},                    TEXT_FILE("\u05D1\n\u05D1\n\u05D0\0\u05D1\n"), 65, "glyphmere-sheet: lines.txt:3: a NUL\n"},
    {"FileEmpty",           {"--text-file", "lines.txt"},                    TEXT_FILE(""),                              65, ""},
    {"FileMissing",         {"--text-file", "none.txt"},                     nullptr, 0,                                 66, ""},
    {"TextAndTextFile",     {"--text", "\u05D1", "--text-file", "lines.txt"},TEXT_FILE("\u05D1\n"),                      64, ""},
    {"OnlyUnknown",         {"--only", "both"},                              nullptr, 0,                                 64, ""},
    {"OnlyEmpty",           {"--only", ""},                                  nullptr, 0,                                 64, ""},
    {"OnlyWithoutValue",    {"--only"},                                      nullptr, 0,                                 64, ""},
    {"FailMarksNegative",   {"--fail-marks", "-1"},                          nullptr, 0,                                 64, ""},
    {"FailMarksNotANumber", {"--fail-marks", "px"},                          nullptr, 0,                                 64, ""},
    {"FailMarksWithUnit",   {"--fail-marks", "2px"},                         nullptr, 0,                                 64, ""},
    {"FailMarksNotFinite",  {"--fail-marks", "inf"},                         nullptr, 0,                                 64, ""},
    {"FailMarksEmpty",      {"--fail-marks="},                               nullptr, 0,                                 64, ""},
    {"TextWithoutValue",    {"--text"},                                      nullptr, 0,                                 64, ""},
    {"TextFileWithoutValue",{"--text-file"},                                 nullptr, 0,                                 64, ""},
};
// clang-format on

class SheetBadTextTest : public ::testing::TestWithParam<BadTextCase> {};

TEST_P(SheetBadTextTest, RefusedWithNothingLeft) {
  const BadTextCase& c = GetParam();
  TextFolder folder({"base", "moved", "composed"});
  if (c.file != nullptr)
    std::ofstream(folder.fonts() / "lines.txt", std::ios::binary)
        .write(c.file, static_cast<std::streamsize>(c.file_size));
  std::ofstream(folder.fonts() / "text.csv") << "the user's own file\n";
  std::vector<std::string> arguments = {"--sizes",  "10",    "--text-csv",
                                        "text.csv", "--csv", "glyphs.csv"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const ProgramRun run = RunSheet(arguments, folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, c.code) << run.err;
  EXPECT_TRUE(IsOneLine(run.err)) << "\"" << run.err << "\"";
  if (*c.message != '\0') {
    EXPECT_EQ(run.err, c.message);
  }
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(folder.fonts() / "text.csv"), "the user's own file\n");
  for (const char* made :
       {"glyphmere-sheet.png", "glyphmere-text.png", "glyphs.csv"})
    EXPECT_FALSE(fs::exists(folder.fonts() / made)) << made;
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetBadTextTest,
                         ::testing::ValuesIn(kBadTextCases),
                         [](const ::testing::TestParamInfo<BadTextCase>& i) {
                           return std::string(i.param.name);
                         });

// Text that is good at its limits: 256 characters, CR LF line ends, a file
// whose last line has no end; every line gives its rows.
struct GoodTextCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string file;
  std::vector<size_t> characters;  // of each line, in order
};

void PrintTo(const GoodTextCase& c, std::ostream* os) { *os << c.name; }

const GoodTextCase kGoodTextCases[] = {
    {"Text256Characters", {"--text", Bets(256)}, "", {256}},
    {"FileCrLf",
     {"--text-file", "lines.txt"},
     "\u05D1\u05B8\r\n\u05E9\u05C1 \u05D5\r\n",
     {2, 4}},
    {"FileLastLineUnended",
     {"--text-file", "lines.txt"},
     "\u05D1\n\u05D5\u05B9",
     {1, 2}},
    {"File256Characters",
     {"--text-file", "lines.txt"},
     Bets(256) + "\n",
     {256}},
};

class SheetGoodTextTest : public ::testing::TestWithParam<GoodTextCase> {};

TEST_P(SheetGoodTextTest, EveryLineGivesItsRows) {
  const GoodTextCase& c = GetParam();
  TextFolder folder({"base", "moved", "composed"});
  if (!c.file.empty())
    std::ofstream(folder.fonts() / "lines.txt", std::ios::binary) << c.file;
  std::vector<std::string> arguments = {"--sizes",    "10",      "--weight",
                                        "regular",    "--only",  "text",
                                        "--text-csv", "text.csv"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const ProgramRun run = RunSheet(arguments, folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto table = ReadCsv(folder.fonts() / "text.csv");
  size_t at = 1;
  for (size_t l = 0; l < c.characters.size(); l++)
    for (size_t ch = 0; ch < c.characters[l]; ch++)
      for (int s = 0; s < 3; s++, at++) {
        ASSERT_LT(at, table.size());
        EXPECT_EQ(table[at][kLine], std::to_string(l + 1));
        EXPECT_EQ(table[at][kChar], std::to_string(ch));
      }
  EXPECT_EQ(at, table.size());
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetGoodTextTest,
                         ::testing::ValuesIn(kGoodTextCases),
                         [](const ::testing::TestParamInfo<GoodTextCase>& i) {
                           return std::string(i.param.name);
                         });

// The built-in lines (sheet/text/lines.txt) on the demo fonts, each source in
// turn the reference: every line and character has its rows, none failed,
// and the reference's own rows are all measured.
TEST(SheetText, BuiltInLinesOnDemoFonts) {
  std::vector<std::u32string> lines;
  {
    std::ifstream in(std::string(GLYPHMERE_SOURCE_DIR) +
                     "/sheet/text/lines.txt");
    for (std::string text; std::getline(in, text);)
      if (!text.empty()) lines.push_back(CodePoints(text));
  }
  ASSERT_FALSE(lines.empty());
  SheetFolder folder;
  for (int i = 0; i < 6; i++) {
    const auto found = DemoFonts().find(LocalName(i));
    ASSERT_NE(found, DemoFonts().end()) << LocalName(i);
    fs::copy_file(found->second, folder.fonts() / LocalName(i));
  }
  for (int reference = 0; reference < 3; reference++) {
    SCOPED_TRACE(kSources[reference]);
    const ProgramRun run =
        RunSheet({"--sizes", "11,24", "--only", "text", "--reference",
                  kSources[reference], "--text-csv", "text.csv"},
                 folder.fonts(), folder.windows());
    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto table = ReadCsv(folder.fonts() / "text.csv");
    size_t at = 1;
    for (int size : {11, 24})
      for (const char* weight : kWeights)
        for (size_t l = 0; l < lines.size(); l++)
          for (size_t ch = 0; ch < lines[l].size(); ch++)
            for (int s = 0; s < 3; s++, at++) {
              ASSERT_LT(at, table.size());
              const auto& row = table[at];
              ASSERT_EQ(row.size(), static_cast<size_t>(kColumns));
              const std::string keys[] = {
                  std::to_string(size),  weight,
                  std::to_string(l + 1), std::to_string(ch),
                  Hex(lines[l][ch]),     kSources[s]};
              for (int k = 0; k <= kSource; k++)
                ASSERT_EQ(row[k], keys[k]) << Joined(row);
              EXPECT_NE(row[kStatus], "failed") << Joined(row);
              if (s == reference) {
                EXPECT_EQ(row[kStatus], "reference") << Joined(row);
              }
              // A character drawn by a glyph of its own has its numbers.
              if (!row[kGlyph].empty()) {
                EXPECT_FALSE(row[kX].empty() || row[kY].empty() ||
                             row[kAdvance].empty())
                    << Joined(row);
              }
            }
    EXPECT_EQ(at, table.size());
  }
}

}  // namespace
}  // namespace glyphmere_test
