// Each status of the comparison sheet's table on the fixture font that
// shows it, and the CI gate of --fail-over on both sides of its threshold.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "reference.h"
#include "sheet_run.h"

namespace glyphmere_test {
namespace {

namespace fs = std::filesystem;

// Splits on whitespace, so a run of spaces gives no empty word: "--sizes 10 --fail-over 0" becomes
// four arguments. There is no quoting, so an argument in the gate table can't contain a space.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Which character of which fixture shows which status (the sets are in
// reference.cpp). `measured`: the difference fields are numbers (1) or
// empty (0).
struct StatusCase {
  // Becomes the last part of the test's name, so it must be unique in the table and use only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  const char* set;
  const char* reference;
  const char* weight;
  int size;
  // Looked up as text, in both the expected table and the CSV, so it has to be formatted the same
  // way as the character column there.
  uint32_t codepoint;
  const char* source;
  // Depends on which source is the reference. In bold at 10 px, U+05D3 of Wine against Win is
  // "missing", but Win against Wine is "differs", because there it is the reference that lacks the
  // character.
  const char* status;
  // Needs its own field because the status doesn't settle it: "differs" comes with numbers when
  // both glyphs could be compared, and without them when the reference failed or is past the
  // bound.
  int measured;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const StatusCase kStatusCases[] = {
    // name                      set             reference weight     size codepoint source  status       measured
    {"CopyIsSame",               "Variants",     "Win",    "regular", 10,  0x05D0,   "Ros",  "same",      1},
    {"CopyIsSameAtFractions",    "Variants",     "Win",    "regular", 12,  0x05D4,   "Ros",  "same",      1},
    {"ReferenceRow",             "Variants",     "Win",    "regular", 10,  0x05D0,   "Win",  "reference", 1},
    {"WiderAdvanceIsShifted",    "Variants",     "Win",    "regular", 8,   0x05D1,   "Wine", "shifted",   1},
    {"WholePixelMoveIsShifted",  "Variants",     "Win",    "regular", 10,  0x05D2,   "Wine", "shifted",   1},
    {"MoveAt20IsShifted",        "Variants",     "Win",    "regular", 20,  0x05D2,   "Wine", "shifted",   1},
    {"FractionMoveDiffers",      "Variants",     "Win",    "regular", 8,   0x05D2,   "Wine", "differs",   1},
    {"MarkOneRowDownIsShifted",  "Variants",     "Win",    "regular", 10,  0x05B8,   "Wine", "shifted",   1},
    {"MarkFractionDownDiffers",  "Variants",     "Win",    "regular", 12,  0x05B8,   "Wine", "differs",   1},
    {"BothBlankIsSame",          "Variants",     "Win",    "regular", 10,  0x05C3,   "Ros",  "same",      1},
    {"DotWhereBlankDiffers",     "Variants",     "Win",    "bold",    10,  0x05C3,   "Ros",  "differs",   1},
    {"BothLackingIsSame",        "Variants",     "Win",    "regular", 10,  0x05E9,   "Wine", "same",      1},
    {"ChangedOutlineDiffers",    "Variants",     "Win",    "bold",    10,  0x05D4,   "Ros",  "differs",   1},
    {"RestOfChangedFontSame",    "Variants",     "Win",    "bold",    10,  0x05D1,   "Ros",  "same",      1},
    {"RemovedIsMissing",         "Variants",     "Win",    "bold",    10,  0x05D3,   "Wine", "missing",   1},
    {"RemovedIsMissingAt8",      "Variants",     "Win",    "bold",    8,   0x05D3,   "Wine", "missing",   1},
    {"AgainstRosWinIsShifted",   "Variants",     "Ros",    "regular", 10,  0x05D2,   "Wine", "shifted",   1},
    {"AgainstRosWinIsSame",      "Variants",     "Ros",    "regular", 10,  0x05D2,   "Win",  "same",      1},
    {"AgainstRosBaseDiffers",    "Variants",     "Ros",    "bold",    10,  0x05D4,   "Win",  "differs",   1},
    {"AgainstRosStillMissing",   "Variants",     "Ros",    "bold",    10,  0x05D3,   "Wine", "missing",   1},
    {"RosIsTheReference",        "Variants",     "Ros",    "bold",    10,  0x05D3,   "Ros",  "reference", 1},
    {"ReferenceLacksItNotMissing","Variants",    "Wine",   "bold",    10,  0x05D3,   "Win",  "differs",   1},
    {"UnloadableIsFailed",       "FailedStrike", "Win",    "regular", 10,  0x05D2,   "Ros",  "failed",    0},
    {"UnloadableFailsAt20",      "FailedStrike", "Win",    "regular", 20,  0x05D2,   "Ros",  "failed",    0},
    {"RestOfFailingFontSame",    "FailedStrike", "Win",    "regular", 10,  0x05D1,   "Ros",  "same",      1},
    {"StrikeDiffers",            "FailedStrike", "Win",    "regular", 12,  0x05D0,   "Wine", "differs",   1},
    {"OutlineBesideStrikeSame",  "FailedStrike", "Win",    "regular", 10,  0x05D0,   "Wine", "same",      1},
    {"FailedReferenceDiffers",   "FailedStrike", "Win",    "bold",    10,  0x05D2,   "Ros",  "differs",   0},
    {"FailedReferenceSymbolFont","FailedStrike", "Win",    "bold",    10,  0x05D2,   "Wine", "differs",   0},
    {"SymbolSubtableHeIsSame",   "FailedStrike", "Win",    "bold",    12,  0x05D4,   "Wine", "same",      1},
    {"SymbolSubtableIsSame",     "FailedStrike", "Win",    "bold",    10,  0x05D1,   "Wine", "same",      1},
    {"StrikeAgainstFailedRef",   "FailedStrike", "Win",    "bold",    12,  0x05D0,   "Ros",  "differs",   1},
    {"FailedAgainstStrikeRef",   "FailedStrike", "Wine",   "regular", 12,  0x05D2,   "Ros",  "failed",    0},
    {"MissingWhereReferenceFailed","MissingUnderFailedReference","Win","regular",10,0x05D3,"Ros","missing",  0},
    {"PresentWhereReferenceFailed","MissingUnderFailedReference","Win","regular",10,0x05D3,"Wine","differs", 0},
    // The bound at 10 px: 48 px left, 108 px right, 48 px up or down.
    {"OnTheBoundAcrossIsDrawn",  "Bound",        "Win",    "regular", 10,  0x05D0,   "Ros",  "differs",   1},
    {"PastTheBoundAcross",       "Bound",        "Win",    "regular", 10,  0x05D1,   "Ros",  "oversized", 0},
    {"OnTheBoundUpIsDrawn",      "Bound",        "Win",    "regular", 10,  0x05D2,   "Ros",  "differs",   1},
    {"PastTheBoundUp",           "Bound",        "Win",    "regular", 10,  0x05D3,   "Ros",  "oversized", 0},
    {"AdvancePastTheBound",      "Bound",        "Win",    "regular", 10,  0x05D4,   "Ros",  "oversized", 0},
    {"OnTheBoundLeftIsDrawn",    "Bound",        "Win",    "regular", 10,  0x05B8,   "Ros",  "shifted",   1},
    {"PastTheBoundLeft",         "Bound",        "Win",    "regular", 10,  0x05C3,   "Ros",  "oversized", 0},
    {"PastTheBoundAt20Too",      "Bound",        "Win",    "bold",    20,  0x05D1,   "Ros",  "oversized", 0},
    {"OnTheBoundAt1IsDrawn",     "Bound",        "Win",    "regular", 1,   0x05D1,   "Ros",  "differs",   1},
    {"ReferencePastTheBound",    "Bound",        "Ros",    "regular", 10,  0x05D1,   "Win",  "differs",   0},
    {"ReferenceOwnRowOversized", "Bound",        "Ros",    "regular", 10,  0x05D1,   "Ros",  "oversized", 0},
};
// clang-format on

class SheetStatusTest : public ::testing::TestWithParam<StatusCase> {};

// Works in two stages. The table computed through FreeType must first show the status and the
// measured flag of the case; only then is the program run and its CSV row compared. A changed
// fixture therefore stops the test before the program can be blamed for it.
TEST_P(SheetStatusTest, RowShowsTheFixturesDifference) {
  const StatusCase& c = GetParam();
  const FontSet& set = FindFontSet(c.set);
  // Confirms that the set found is the one the case names, so a mistyped name in the table can't
  // go on to test another set's fonts.
  ASSERT_STREQ(set.name, c.set);
  const int reference = SourceIndex(c.reference);
  const int source = SourceIndex(c.source);
  // Every word other than "bold" counts as regular here, while the program is given the word
  // itself. The index is the weight's position in the expected table's list.
  const int weight = std::string(c.weight) == "bold" ? 1 : 0;
  // An unknown source name gives a negative index, which must not reach the expected table as its
  // reference.
  ASSERT_GE(reference, 0);
  ASSERT_GE(source, 0);
  // "U+05D0" needs 7 bytes with its terminator, and even eight hex digits would need only 11, so
  // the text is not cut short.
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", c.codepoint);

  // The fixture shows what the table says by FreeType and the rules alone.
  SheetFolder folder(set.fixtures);
  Renderer renderer;
  // One size and one weight are asked for, so character and source are enough to pick out a row
  // below. The vector must outlive `want`, which points into it.
  const auto expected =
      ExpectedTable(renderer, folder.paths(), {c.size}, {weight}, reference);
  const ExpectedRow* want = nullptr;
  for (const ExpectedRow& row : expected)
    if (row.fields[2] == code && row.fields[3] == c.source) want = &row;
  ASSERT_NE(want, nullptr);
  ASSERT_EQ(want->fields[11], c.status) << "the fixture lost its difference";
  // Checks both directions: a case marked 1 must have a value in field 13, and a case marked 0
  // must have it empty.
  ASSERT_EQ(!want->fields[13].empty(), c.measured == 1);

  // No --fail-over is given, so exit code 0 is expected even for cases whose glyph is missing,
  // failed or oversized. The relative CSV name is read back from the fonts folder, so the test
  // also relies on the program writing it there.
  const ProgramRun run =
      RunSheet({"--sizes", std::to_string(c.size), "--weight", c.weight,
                "--reference", c.reference, "--csv", "table.csv"},
               folder.fonts(), folder.windows());
  // Comes before the exit code, which means something only if the program ended by itself.
  // Standard error goes into the message to show why it didn't.
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto lines = ReadCsv(folder.fonts() / "table.csv");
  const std::vector<std::string>* got = nullptr;
  // Testing the length first keeps every index from 0 to 14 valid, here and in the checks below. A
  // row with another number of fields is passed over, and the case then ends with "no row for".
  for (const auto& line : lines)
    if (line.size() == 15 && line[0] == std::to_string(c.size) &&
        line[1] == c.weight && line[2] == code && line[3] == c.source)
      got = &line;
  ASSERT_NE(got, nullptr) << "no row for " << code << " " << c.source;
  EXPECT_EQ((*got)[11], c.status);
  // Fields 12 to 14 are the difference fields, and they must be all filled or all empty; a partly
  // filled row fails.
  for (int k = 12; k < 15; k++) {
    EXPECT_EQ((*got)[k].empty(), c.measured == 0)
        << kColumns[k] << " \"" << (*got)[k] << "\"";
    if (c.measured) {
      // Compared as text, so the number of decimals has to match as well as the value.
      EXPECT_EQ((*got)[k], want->fields[k]) << kColumns[k];
    }
  }
  // Limited to "failed" because there the row's own glyph could not be loaded. In a case such as
  // FailedReferenceDiffers it is the reference that failed, so nothing is asked of these fields.
  if (std::string(c.status) == "failed") {
    for (int k = 4; k < 11; k++)
      EXPECT_EQ((*got)[k], "") << "a failed glyph's " << kColumns[k];
  }
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetStatusTest,
                         ::testing::ValuesIn(kStatusCases),
                         [](const ::testing::TestParamInfo<StatusCase>& info) {
                           // Naming the tests after the cases keeps a test filter valid when rows
                           // are added or moved; the default names are positions in the table.
                           return std::string(info.param.name);
                         });

// The gate: exit 1 when a glyph of a source other than the reference has a
// diff_sum over the threshold, or is missing or failed; else 0.
struct GateCase {
  const char* name;
  const char* set;
  // Given to the program as it stands, after splitting. Leaving out --weight matters: Variants at
  // 10 px with a threshold of 1000000 exits 1 because a bold glyph is missing, but exits 0 with
  // --weight regular.
  const char* arguments;
  // The comparison is strict. With a largest diff_sum of 8, a threshold of 7.999 gives 1, while 8
  // and 8.000 give 0.
  int code;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const GateCase kGateCases[] = {
    // name                        set             arguments                                           code
    {"IdenticalWithinZero",        "Identical",    "--sizes 8,10,12,20 --fail-over 0",                 0},
    {"OverByOneThousandth",        "Differs",      "--sizes 10,20 --fail-over 7.999",                  1},
    {"AtTheLargestSumPasses",      "Differs",      "--sizes 10,20 --fail-over 8",                      0},
    {"AtTheLargestSumWithDecimals","Differs",      "--sizes 10,20 --fail-over 8.000",                  0},
    {"ZeroCatchesAnyDifference",   "Differs",      "--sizes 10 --fail-over 0",                         1},
    {"AnotherReferenceToo",        "Differs",      "--sizes 10,20 --fail-over 7.5 --reference Wine",   1},
    {"OtherBandIdentical",         "Differs",      "--sizes 10 --fail-over 0 --weight bold",           0},
    {"MissingOverAnyThreshold",    "Variants",     "--sizes 10 --fail-over 1000000",                   1},
    {"ShiftedWithinLargeThreshold","Variants",     "--sizes 10 --fail-over 1000000 --weight regular",  0},
    {"FailedOverAnyThreshold",     "FailedStrike", "--sizes 10 --fail-over 1000000 --weight regular",  1},
    {"FailedReferenceNotCounted",  "FailedStrike", "--sizes 10 --fail-over 1000000 --weight bold",     0},
    {"NoGateNoFailure",            "Variants",     "--sizes 10",                                       0},
    {"MissingUnderFailedReference","MissingUnderFailedReference", "--sizes 10 --fail-over 1000000 --weight regular", 1},
    {"OversizedOverAnyThreshold",  "Bound",        "--sizes 10 --fail-over 1000000 --weight regular",  1},
};
// clang-format on

class SheetGateTest : public ::testing::TestWithParam<GateCase> {};

// The expected codes are written in the table, not worked out here. The thresholds near 8 hold
// only as long as LargestDifferenceOfTheDifferingFont passes, so change the two together.
TEST_P(SheetGateTest, ExitCode) {
  const GateCase& c = GetParam();
  const FontSet& set = FindFontSet(c.set);
  ASSERT_STREQ(set.name, c.set);
  SheetFolder folder(set.fixtures);
  const ProgramRun run =
      RunSheet(Words(c.arguments), folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, c.code) << run.err;
  // The sheet is made either way.
  EXPECT_EQ(ReadPngHeader(folder.fonts() / "glyphmere-sheet.png").error, "");
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetGateTest, ::testing::ValuesIn(kGateCases),
                         [](const ::testing::TestParamInfo<GateCase>& info) {
                           return std::string(info.param.name);
                         });

// The thresholds above stand on the differing font's largest diff_sum: its
// he at 20 px, the bar 4 px longer and 2 px high, everything on whole pixels.
TEST(SheetGate, LargestDifferenceOfTheDifferingFont) {
  // Takes both weights and both sizes used by the gate cases, with the first source as the
  // reference, so the maximum covers the rows those cases depend on.
  Renderer renderer;
  std::array<std::string, 6> paths;
  for (int i = 0; i < 6; i++)
    paths[i] = FixturePath(FindFontSet("Differs").fixtures[i]);
  double largest = 0;
  for (const ExpectedRow& row :
       ExpectedTable(renderer, paths, {10, 20}, {0, 1}, 0))
    largest = std::max(largest, row.diff_sum);
  // Exact equality works because whole pixels are compared: 4 px by 2 px gives 8 fully differing
  // pixels, with no fractions of coverage to round.
  EXPECT_EQ(largest, 8.0);
}

// The summary names each glyph past the bound, of every source, with the
// box that put it there.
TEST(SheetBound, SummaryNamesEveryOversizedGlyph) {
  // Each expected line goes one pixel over a different limit: bet's right edge is 1 + 108 = 109
  // against 108, dalet's height 49 against 48, and he's advance 109 against 108 although its ink
  // is small.
  SheetFolder folder(FindFontSet("Bound").fixtures);
  const ProgramRun run = RunSheet({"--sizes", "10", "--weight", "regular"},
                                  folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // bet 108 x 6 px (left 1, right 109), dalet 4 x 49, he an advance of 109.
  for (const char* line :
       {"regular  10 px  Ros  U+05D1 oversized, not drawn: glyph 2 is 108 x 6 "
        "px with an advance of 6 px\n",
        "regular  10 px  Ros  U+05D3 oversized, not drawn: glyph 4 is 4 x 49 "
        "px with an advance of 6 px\n",
        "regular  10 px  Ros  U+05D4 oversized, not drawn: glyph 5 is 4 x 6 "
        "px with an advance of 109 px\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  // Alef and gimel lie exactly on the bound and must not be reported, which shows that the limit
  // itself is still allowed. The search text leaves out the source, so a report for any of them
  // would fail.
  EXPECT_EQ(run.out.find("U+05D0 oversized"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("U+05D2 oversized"), std::string::npos) << run.out;
}

// A font of one strike at a size it lacks: its glyphs fail, and standard
// output names the call that failed, as for a glyph that does not load.
TEST(SheetStatus, StrikeOnlyFontNamesTheSizeCall) {
  SheetFolder folder(FindFontSet("BitmapOnly").fixtures);
  const struct {
    const char* size;
    // Whether standard output must contain the name of the FreeType call. Size 12 is the
    // counter-check: without it, a program that printed the name in every run would pass.
    bool named;
  } cases[] = {{"13", true}, {"12", false}};
  for (const auto& c : cases) {
    // Both sizes run through the same assertions, so the trace is what tells which of them failed.
    SCOPED_TRACE(c.size);
    const ProgramRun run = RunSheet({"--sizes", c.size, "--weight", "regular",
                                     "--only", "glyphs", "--csv", "table.csv"},
                                    folder.fonts(), folder.windows());
    ASSERT_TRUE(run.exited) << run.err;
    // Holds for 13 px too: glyphs that fail are reported in the output, but without --fail-over
    // they don't change the exit code.
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Comparing two booleans makes one line require the name at 13 px and forbid it at 12 px.
    EXPECT_EQ(run.out.find("FT_Set_Pixel_Sizes") != std::string::npos, c.named)
        << run.out;
  }
}

}  // namespace
}  // namespace glyphmere_test
