// The comparison sheet's exit codes and messages: bad arguments, FreeType
// that cannot start, outputs that cannot be written, the six faces as the
// dialog program reports them; and the runs that succeed: the usage, the
// default sheet on the demo fonts, the zoom.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "reference.h"
#include "sheet_run.h"
#include "startup/startup_cases.h"

namespace glyphmere_test {
namespace {

namespace fs = std::filesystem;

// The run ended with `code`; a run that made its sheet did so quietly (no
// progress bar off a terminal) and left a whole PNG at `sheet`.
void ExpectEnded(const ProgramRun& run, int code, const fs::path& sheet) {
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, code) << run.err;
  if (code != 0) return;
  EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
  EXPECT_EQ(ReadPngHeader(sheet).error, "");
}

struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;
  int code;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const ArgumentCase kArgumentCases[] = {
    // name                    arguments                              code
    {"SizeNotANumber",         {"--sizes", "abc"},                    64},
    {"SizeWithTrailingText",   {"--sizes", "8px"},                    64},
    {"SizeZero",               {"--sizes", "0"},                      64},
    {"SizeOverTheLargest",     {"--sizes", "257"},                    64},
    {"SizeNegative",           {"--sizes", "-8"},                     64},
    {"SizeListEmpty",          {"--sizes", ""},                       64},
    {"SizeItemEmpty",          {"--sizes", "8,,9"},                   64},
    {"SizeTrailingComma",      {"--sizes", "8,"},                     64},
    {"SizeRangeReversed",      {"--sizes", "9-8"},                    64},
    {"SizeRangeOpenEnd",       {"--sizes", "8-"},                     64},
    {"SizeRangeOverTheLargest",{"--sizes", "250-300"},                64},
    {"SizeRangeFromZero",      {"--sizes", "0-4"},                    64},
    {"SizesWithoutValue",      {"--sizes"},                           64},
    {"WeightUnknown",          {"--weight", "light"},                 64},
    {"WeightWithoutValue",     {"--weight"},                          64},
    {"ReferenceUnknown",       {"--reference", "Mac"},                64},
    {"ReferenceWithoutValue",  {"--reference"},                       64},
    {"OptionUnknown",          {"--frobnicate"},                      64},
    {"StrayArgument",          {"fonts"},                             64},
    {"ZoomZero",               {"--zoom", "0"},                       64},
    {"ZoomOverSixteen",        {"--zoom", "17"},                      64},
    {"ZoomNotANumber",         {"--zoom", "big"},                     64},
    {"JobsZero",               {"--jobs", "0"},                       64},
    {"JobsNotANumber",         {"--jobs", "many"},                    64},
    {"JobsNegative",           {"--jobs", "-2"},                      64},
    {"FailOverNotANumber",     {"--fail-over", "x"},                  64},
    {"FailOverEmpty",          {"--fail-over", ""},                   64},
    {"FailOverWithoutValue",   {"--fail-over"},                       64},
    {"OutWithoutValue",        {"--out"},                             64},
    {"CsvWithoutValue",        {"--csv"},                             64},
    {"DirWithoutValue",        {"--dir"},                             64},
    {"HintingUnknown",         {"--hinting", "full"},                 64},
    {"HintingWithoutValue",    {"--hinting"},                         64},
    {"InterpreterUnknown",     {"--interpreter", "38"},               64},
    {"InterpreterNotANumber",  {"--interpreter", "new"},              64},
    {"BadAfterGood",           {"--sizes", "8", "--zoom", "99"},      64},
    // The edges of each range are taken.
    {"SizeOne",                {"--sizes", "1", "--weight", "regular"},  0},
    {"SizeLargest",            {"--sizes", "256", "--weight", "bold"},   0},
    {"RangeOfOne",             {"--sizes", "9-9"},                       0},
    {"ZoomOne",                {"--sizes", "10", "--zoom", "1"},         0},
    {"ZoomSixteen",            {"--sizes", "10", "--zoom", "16"},        0},
    {"JobsOne",                {"--sizes", "10", "--jobs", "1"},         0},
    {"FailOverFraction",       {"--sizes", "10", "--fail-over", "0.5"},  0},
};
// clang-format on

class SheetArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(SheetArgumentsTest, ExitCode) {
  const ArgumentCase& c = GetParam();
  SheetFolder folder(FindFontSet("Identical").fixtures);
  const ProgramRun run =
      RunSheet(c.arguments, folder.fonts(), folder.windows());
  const fs::path sheet = folder.fonts() / "glyphmere-sheet.png";
  ExpectEnded(run, c.code, sheet);
  if (c.code != 0) {
    EXPECT_TRUE(IsOneLine(run.err)) << "\"" << run.err << "\"";
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(sheet));
  }
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetArgumentsTest,
                         ::testing::ValuesIn(kArgumentCases),
                         [](const ::testing::TestParamInfo<ArgumentCase>& i) {
                           return std::string(i.param.name);
                         });

// Outputs that cannot be written: "taken" is a folder in the current one,
// "gone/" a folder that does not exist (a read-only folder would not stop
// root).
struct OutputCase {
  const char* name;
  std::vector<std::string> arguments;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const OutputCase kOutputCases[] = {
    // name                 arguments
    {"PngInMissingFolder",  {"--out", "gone/sheet.png"}},
    {"PngIsAFolder",        {"--out", "taken"}},
    {"CsvInMissingFolder",  {"--csv", "gone/table.csv"}},
    {"CsvIsAFolder",        {"--csv", "taken"}},
    {"CsvFailsPngGiven",    {"--out", "made.png", "--csv", "taken"}},
    {"PngFailsCsvGiven",    {"--csv", "made.csv", "--out", "gone/sheet.png"}},
};
// clang-format on

class SheetOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(SheetOutputTest, CannotBeWritten) {
  const OutputCase& c = GetParam();
  SheetFolder folder(FindFontSet("Variants").fixtures);
  fs::create_directory(folder.fonts() / "taken");
  std::vector<std::string> arguments = {"--sizes", "10"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const ProgramRun run = RunSheet(arguments, folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, 73) << run.err;
  EXPECT_TRUE(IsOneLine(run.err)) << "\"" << run.err << "\"";
  EXPECT_TRUE(fs::is_directory(folder.fonts() / "taken"));
  EXPECT_TRUE(fs::is_empty(folder.fonts() / "taken"));
  EXPECT_FALSE(fs::exists(folder.fonts() / "gone"));
  // A picture that was made is a whole one.
  for (const char* name : {"made.png", "glyphmere-sheet.png"}) {
    if (fs::exists(folder.fonts() / name)) {
      EXPECT_EQ(ReadPngHeader(folder.fonts() / name).error, "") << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetOutputTest,
                         ::testing::ValuesIn(kOutputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& i) {
                           return std::string(i.param.name);
                         });

TEST(SheetExit, FreeTypeCannotStart) {
  SheetFolder folder(FindFontSet("Identical").fixtures);
  RunOptions options;
  options.environment.push_back({"LD_PRELOAD", GLYPHMERE_NO_FREETYPE});
  // A sanitizer build's runtime refuses a preloaded library ahead of it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.environment.push_back(
      {"ASAN_OPTIONS",
       std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"});
  const ProgramRun run =
      RunSheet({"--sizes", "10"}, folder.fonts(), folder.windows(), options);
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, 70) << run.err;
  EXPECT_TRUE(IsOneLine(run.err)) << "\"" << run.err << "\"";
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists(folder.fonts() / "glyphmere-sheet.png"));
}

// The face failures of the dialog program's start-up table, its rows that
// need neither another user nor a long Windows directory: the same exit
// code and the same message on standard error.
const std::vector<StartupCase>& FaceCases() {
  static const std::vector<StartupCase> cases = [] {
    const std::vector<std::string> names = {"NoFiles",
                                            "WinBoldMissing",
                                            "RosMissing",
                                            "RosBoldMissing",
                                            "WineMissing",
                                            "WineBoldMissing",
                                            "WinNotAFont",
                                            "RosBoldIsAFolder",
                                            "WineEmpty",
                                            "WinFromFontsFolder",
                                            "RosNeverFallsBack",
                                            "WinFromFolderOpensTheDialog",
                                            "WinBoldFromFolderOpensTheDialog"};
    std::vector<StartupCase> chosen;
    const auto all = ReadStartupCases(GLYPHMERE_STARTUP_CASES);
    for (const std::string& name : names) {
      StartupCase found;
      found.name = name;
      found.error = "no row named " + name + " in the start-up table";
      for (const StartupCase& c : all)
        if (c.name == name) found = c;
      chosen.push_back(found);
    }
    return chosen;
  }();
  return cases;
}

class SheetFacesTest : public ::testing::TestWithParam<StartupCase> {};

TEST_P(SheetFacesTest, AsTheDialogProgram) {
  const StartupCase& c = GetParam();
  ASSERT_EQ(c.error, "");
  ASSERT_EQ(c.windir, "normal");
  ASSERT_FALSE(c.init_fails);
  SheetFolder folder;
  PrepareLocal(folder.fonts(), c.local);
  PrepareFontsFolder(folder.windows(), c.folder);

  const ProgramRun run = RunSheet({"--sizes", "8", "--weight", "regular"},
                                  folder.fonts(), folder.windows());
  const fs::path sheet = folder.fonts() / "glyphmere-sheet.png";
  ExpectEnded(run, c.code, sheet);
  if (c.code != 0) {
    ASSERT_EQ(c.stream, "debug");
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(sheet));
  }
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetFacesTest,
                         ::testing::ValuesIn(FaceCases()),
                         [](const ::testing::TestParamInfo<StartupCase>& i) {
                           return i.param.name;
                         });

TEST(SheetExit, HelpOnStandardOutput) {
  SheetFolder folder(FindFontSet("Identical").fixtures);
  const ProgramRun run = RunSheet({"--help"}, folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  for (const char* option :
       {"--sizes", "--weight", "--reference", "--out", "--csv", "--zoom",
        "--fail-over", "--jobs", "--dir", "--hinting", "--interpreter",
        "--text", "--text-file", "--text-out", "--text-csv", "--only",
        "--fail-marks", "--text-boxes", "--help"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  EXPECT_FALSE(fs::exists(folder.fonts() / "glyphmere-sheet.png"));
}

// The default run: every default size, both weights, on the demo fonts; the
// picture stays within what ordinary viewers open.
TEST(SheetOutput, DefaultSheetOnDemoFontsFitsViewers) {
  SheetFolder folder;
  for (const auto& font : ReadFontList(GLYPHMERE_DEMO_FONTS))
    fs::copy_file(font.second, folder.fonts() / font.first);
  const ProgramRun run = RunSheet({}, folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
  const PngHeader png = ReadPngHeader(folder.fonts() / "glyphmere-sheet.png");
  ASSERT_EQ(png.error, "");
  EXPECT_GT(png.width, 0u);
  EXPECT_GT(png.height, 0u);
  EXPECT_LE(png.width, 16384u);
  EXPECT_LE(png.height, 16384u);
}

// Nearest-neighbour magnification makes the cells larger: the picture grows
// with the rows of characters, and no narrower.
TEST(SheetOutput, ZoomEnlargesThePicture) {
  SheetFolder folder(FindFontSet("Variants").fixtures);
  PngHeader png[2];
  const char* zooms[2] = {"1", "16"};
  for (int i = 0; i < 2; i++) {
    const std::string out = std::string("zoom") + zooms[i] + ".png";
    const ProgramRun run = RunSheet({"--sizes", "10", "--weight", "regular",
                                     "--zoom", zooms[i], "--out", out},
                                    folder.fonts(), folder.windows());
    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_EQ(run.exit_code, 0) << run.err;
    png[i] = ReadPngHeader(folder.fonts() / out);
    ASSERT_EQ(png[i].error, "");
  }
  EXPECT_GE(png[1].width, png[0].width);
  EXPECT_GT(png[1].height, png[0].height);
}

// A picture past the largest the sheet makes (a million pixels a side) is
// refused with its size before anything is drawn; the table is still made,
// whole.
TEST(SheetOutput, PictureTooLargeStillGivesTheTable) {
  SheetFolder folder(FindFontSet("Identical").fixtures);
  std::ofstream(folder.fonts() / "sheet.png") << "the user's own file\n";
  const ProgramRun run =
      RunSheet({"--sizes", "200-256", "--zoom", "16", "--weight", "regular",
                "--out", "sheet.png", "--csv", "table.csv", "--only", "glyphs"},
               folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, 73) << run.err;
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_NE(run.err.find("too large"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" px"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(folder.fonts() / "sheet.png"), "the user's own file\n");
  const auto table = ReadCsv(folder.fonts() / "table.csv");
  // The header, then 57 sizes x 52 characters x 3 sources.
  ASSERT_EQ(table.size(), 1u + 57 * 52 * 3);
  EXPECT_EQ(table.back()[0], "256");
  EXPECT_EQ(table.back()[3], "Wine");
}

}  // namespace
}  // namespace glyphmere_test
