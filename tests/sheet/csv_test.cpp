// The comparison sheet's table, every field of every row, against what
// FreeType gives for the same fonts and the difference rules: runs on the
// fixture font sets with the options that change what the table holds.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sstream>

#include "reference.h"
#include "sheet_run.h"

namespace glyphmere_test {
namespace {

namespace fs = std::filesystem;

constexpr char kHeader[] =
    "size,weight,codepoint,source,glyph,advance,left,top,width,rows,ink,"
    "status,diff_pixels,diff_sum,iou";

struct TableCase {
  const char* name;
  const char* set;         // FindFontSet
  const char* arguments;   // words separated by blanks
  std::vector<int> sizes;  // what they mean, in table order
  std::vector<int> weights;
  int reference;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// clang-format off
const TableCase kTableCases[] = {
    // name                set             arguments                                   sizes                  weights  reference
    {"Defaults",           "Identical",    "--sizes 8,10,12,20",                       {8, 10, 12, 20},       {0, 1},  0},
    {"Variants",           "Variants",     "--sizes 8,10,12,20 --weight both",         {8, 10, 12, 20},       {0, 1},  0},
    {"VariantsAgainstRos", "Variants",     "--sizes 8,10,12,20 --reference Ros",       {8, 10, 12, 20},       {0, 1},  1},
    {"VariantsAgainstWine","Variants",     "--sizes 8,10,12,20 --reference Wine",      {8, 10, 12, 20},       {0, 1},  2},
    {"FailedAndStrike",    "FailedStrike", "--sizes 8,10,12,20",                       {8, 10, 12, 20},       {0, 1},  0},
    {"FailedAgainstRos",   "FailedStrike", "--sizes 12,10 --reference Ros",            {12, 10},              {0, 1},  1},
    {"SizesAsGiven",       "Variants",     "--sizes 20,8-10,1,256",                    {20, 8, 9, 10, 1, 256},{0, 1},  0},
    {"OneSizeRange",       "Variants",     "--sizes 12-12",                            {12},                  {0, 1},  0},
    {"RegularOnly",        "Variants",     "--sizes 10,12 --weight regular",           {10, 12},              {0},     0},
    {"BoldOnly",           "FailedStrike", "--weight bold --sizes 12 --reference Win", {12},                  {1},     0},
    {"OneJob",             "Variants",     "--sizes 8,12 --jobs 1",                    {8, 12},               {0, 1},  0},
    {"ManyJobs",           "Variants",     "--sizes 8,12 --jobs 15",                   {8, 12},               {0, 1},  0},
    {"ZoomGiven",          "FailedStrike", "--sizes 10 --zoom 3",                      {10},                  {0, 1},  0},
    {"MissingUnderFailed", "MissingUnderFailedReference", "--sizes 8,10",           {8, 10},               {0, 1},  0},
    {"BoundBothSides",     "Bound",        "--sizes 1,10,20",                          {1, 10, 20},           {0, 1},  0},
    {"BoundAsReference",   "Bound",        "--sizes 10 --reference Ros",               {10},                  {0, 1},  1},
    // A font of one strike, 12 px: no glyph at the sizes it lacks.
    {"BitmapOnlyFont",     "BitmapOnly",   "--sizes 13,12,10 --weight regular",        {13, 12, 10},          {0},     0},
    {"BitmapOnlyReference","BitmapOnly",   "--sizes 12,13 --reference Ros",            {12, 13},              {0, 1},  1},
};
// clang-format on

class SheetCsvTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(SheetCsvTest, RowsMatchFreeType) {
  const TableCase& c = GetParam();
  const FontSet& set = FindFontSet(c.set);
  ASSERT_STREQ(set.name, c.set);
  SheetFolder folder(set.fixtures);
  Renderer renderer;
  ASSERT_TRUE(renderer.ok());
  const auto expected =
      ExpectedTable(renderer, folder.paths(), c.sizes, c.weights, c.reference);

  std::vector<std::string> arguments = Words(c.arguments);
  arguments.insert(arguments.end(),
                   {"--csv", "table.csv", "--out", "sheet.png"});
  const ProgramRun run = RunSheet(arguments, folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The progress bar is for terminals only.
  EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;

  auto lines = ReadCsv(folder.fonts() / "table.csv");
  ASSERT_FALSE(lines.empty());
  std::string header;
  for (size_t i = 0; i < lines[0].size(); i++)
    header += (i ? "," : "") + lines[0][i];
  EXPECT_EQ(header, kHeader);
  lines.erase(lines.begin());
  const auto mismatches = Mismatches(lines, expected);
  std::string report;
  for (size_t i = 0; i < mismatches.size() && i < 40; i++)
    report += mismatches[i] + "\n";
  EXPECT_TRUE(mismatches.empty())
      << mismatches.size() << " mismatches, the first:\n"
      << report;

  const PngHeader png = ReadPngHeader(folder.fonts() / "sheet.png");
  EXPECT_EQ(png.error, "");
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetCsvTest, ::testing::ValuesIn(kTableCases),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                           return std::string(info.param.name);
                         });

// The fonts named by --dir, the outputs relative to the current folder.
TEST(SheetCsv, FontFolderFromAnotherCurrentFolder) {
  SheetFolder folder(FindFontSet("Variants").fixtures);
  const fs::path current = folder.root() / "elsewhere";
  fs::create_directory(current);
  const ProgramRun run = RunSheet(
      {"--dir", folder.fonts().string(), "--sizes", "10", "--csv", "table.csv"},
      current, folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadPngHeader(current / "glyphmere-sheet.png").error, "");
  EXPECT_FALSE(fs::exists(folder.fonts() / "glyphmere-sheet.png"));
  Renderer renderer;
  auto lines = ReadCsv(current / "table.csv");
  ASSERT_FALSE(lines.empty());
  lines.erase(lines.begin());
  const auto mismatches = Mismatches(
      lines, ExpectedTable(renderer, folder.paths(), {10}, {0, 1}, 0));
  EXPECT_TRUE(mismatches.empty()) << mismatches.front();
}

// The test's own rules on the fixtures at 10 px, where every edge is on a
// whole pixel, counted by hand: the differing font's he has a bar 2 px
// longer (13 inked pixels against 15), the shifted font's qamats lies one
// row lower (3 pixels each, none shared).
TEST(SheetCsv, ReferenceRulesOnHandCountedGlyphs) {
  Renderer renderer;
  const Rendered he = renderer.Render(FixturePath("base"), 10, 0x05D4);
  const Rendered longer = renderer.Render(FixturePath("differs"), 10, 0x05D4);
  const Difference d = Compare(he, longer);
  EXPECT_EQ(d.pixels, 2);
  EXPECT_EQ(d.sum, 2 * 255);
  EXPECT_EQ(d.intersection, 13);
  EXPECT_EQ(d.united, 15);
  EXPECT_EQ(CompareStatus(he, longer), "differs");

  const Rendered mark = renderer.Render(FixturePath("base"), 10, 0x05B8);
  const Rendered lower = renderer.Render(FixturePath("shifted"), 10, 0x05B8);
  EXPECT_EQ(mark.left, -4);
  EXPECT_EQ(mark.top, -1);
  EXPECT_EQ(mark.advance, 0);
  const Difference m = Compare(mark, lower);
  EXPECT_EQ(m.pixels, 6);
  EXPECT_EQ(m.intersection, 0);
  EXPECT_EQ(m.united, 6);
  EXPECT_EQ(CompareStatus(mark, lower), "shifted");

  // Nothing inked on either side: no pixel differs, and the iou of two
  // empty sets is 1.
  const Rendered blank = renderer.Render(FixturePath("base"), 10, 0x05C3);
  EXPECT_FALSE(blank.failed);
  EXPECT_EQ(blank.width * blank.rows, 0);
  const Difference none = Compare(blank, blank);
  EXPECT_EQ(none.pixels, 0);
  EXPECT_EQ(none.united, 0);
  const Rendered dot = renderer.Render(FixturePath("differs"), 10, 0x05C3);
  const Difference one = Compare(blank, dot);
  EXPECT_EQ(one.pixels, 1);
  EXPECT_EQ(one.united, 1);
}

// The rendering modes on the demo fonts, which carry real hinting
// bytecode: each mode's table against FreeType loading and rendering with
// that mode's flags (the rule written out here), and the mode named first
// in the summary. A mode that should change the glyphs must change some row,
// or the case would show nothing.
struct ModeCase {
  const char* name;
  const char* arguments;
  int load_flags;
  FT_Render_Mode render_mode;
  int interpreter;
  const char* named;  // the summary's first line
  bool changes;       // differs from the native table
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const ModeCase kModeCases[] = {
    // name            arguments                          load flags              render mode            interpreter  named                                                        changes
    {"Native",         "",                                FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, 0,  "rendering: hinting native, interpreter FreeType's default", false},
    {"NativeByName",   "--hinting native",                FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, 0,  "rendering: hinting native, interpreter FreeType's default", false},
    {"None",           "--hinting none",                  FT_LOAD_NO_HINTING,     FT_RENDER_MODE_NORMAL, 0,  "rendering: hinting none, interpreter FreeType's default",   true},
    {"Light",          "--hinting light",                 FT_LOAD_TARGET_LIGHT,   FT_RENDER_MODE_NORMAL, 0,  "rendering: hinting light, interpreter FreeType's default",  true},
    {"Mono",           "--hinting mono",                  FT_LOAD_TARGET_MONO,    FT_RENDER_MODE_MONO,   0,  "rendering: hinting mono, interpreter FreeType's default",   true},
    {"Auto",           "--hinting=auto",                  FT_LOAD_FORCE_AUTOHINT, FT_RENDER_MODE_NORMAL, 0,  "rendering: hinting auto, interpreter FreeType's default",   true},
    {"Interpreter35",  "--interpreter 35",                FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, 35, "rendering: hinting native, interpreter 35",                 true},
    {"Interpreter40",  "--interpreter 40",                FT_LOAD_DEFAULT,        FT_RENDER_MODE_NORMAL, 40, "rendering: hinting native, interpreter 40",                 false},
    {"MonoOn35",       "--hinting mono --interpreter 35", FT_LOAD_TARGET_MONO,    FT_RENDER_MODE_MONO,   35, "rendering: hinting mono, interpreter 35",                   true},
};
// clang-format on

class SheetModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SheetModeTest, RowsMatchFreeTypeInThatMode) {
  const ModeCase& c = GetParam();
  SheetFolder folder;
  std::array<std::string, 6> paths;
  for (int i = 0; i < 6; i++) {
    const auto found = DemoFonts().find(LocalName(i));
    ASSERT_NE(found, DemoFonts().end()) << LocalName(i);
    paths[i] = found->second;
    fs::copy_file(paths[i], folder.fonts() / LocalName(i));
  }
  const std::vector<int> sizes = {9, 13};
  Renderer renderer(c.load_flags, c.render_mode, c.interpreter);
  ASSERT_TRUE(renderer.ok());
  const auto expected = ExpectedTable(renderer, paths, sizes, {0, 1}, 0);
  if (c.changes) {
    Renderer native;
    const auto plain = ExpectedTable(native, paths, sizes, {0, 1}, 0);
    bool changed = false;
    for (size_t i = 0; i < plain.size() && !changed; i++)
      changed = plain[i].fields != expected[i].fields;
    ASSERT_TRUE(changed) << "the demo fonts show nothing of this mode";
  }

  std::vector<std::string> arguments = Words(c.arguments);
  arguments.insert(arguments.end(), {"--sizes", "9,13", "--csv", "table.csv",
                                     "--out", "sheet.png"});
  const ProgramRun run = RunSheet(arguments, folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.named);
  auto lines = ReadCsv(folder.fonts() / "table.csv");
  ASSERT_FALSE(lines.empty());
  lines.erase(lines.begin());
  const auto mismatches = Mismatches(lines, expected);
  std::string report;
  for (size_t i = 0; i < mismatches.size() && i < 20; i++)
    report += mismatches[i] + "\n";
  EXPECT_TRUE(mismatches.empty())
      << mismatches.size() << " mismatches, the first:\n"
      << report;
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetModeTest, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
}  // namespace glyphmere_test
