// The comparison sheet's exit codes and messages: bad arguments, FreeType
// that cannot start, outputs that cannot be written, the six faces as the
// dialog program reports them; and the runs that succeed: the usage, the
// default sheet on the demo fonts, the zoom.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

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
    {"ShortOptionUnknown",     {"-x"},                                64},
    // A bare argument names a source's file; this one does not exist.
    {"BareArgumentIsASource",  {"fonts"},                             66},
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
                                            "WinIsAFolder",
                                            "WinFolderCopyNotAFont",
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

// What a file prepared as `letter` is, as the sheet's line says why it is
// no face: the file system's words for a file that is not there or cannot
// be read, and the sheet's for the rest.
std::string WhyNoFace(char letter) {
  switch (letter) {
    case '-':
      return std::strerror(ENOENT);
    case 'u':
      return std::strerror(EACCES);
    case 'e':
      return "an empty file";
    case 'd':
      return "a folder, not a font file";
    case 't':
      return "not a font FreeType can open (unknown file format)";
  }
  return std::string("no reason for letter ") + letter;
}

// The sheet's one line for the case's failed file: the dialog program's
// message in parentheses after the file, the folder and the reason, and
// for a Windows file the same of its fonts folder copy.
std::string SheetFaceMessage(const StartupCase& c, const fs::path& windows) {
  static const struct {
    int code;
    const char* local;
    const char* fallback;
  } kFiles[] = {
      {2, "win-tahoma.ttf", "tahoma.ttf"},
      {5, "win-tahomabd.ttf", "tahomabd.ttf"},
      {3, "ros-tahoma.ttf", nullptr},
      {6, "ros-tahomabd.ttf", nullptr},
      {4, "wine-tahoma.ttf", nullptr},
      {7, "wine-tahomabd.ttf", nullptr},
  };
  for (size_t i = 0; i < 6; i++) {
    if (kFiles[i].code != c.code) continue;
    std::string line = std::string("glyphmere-sheet: cannot open ") +
                       kFiles[i].local +
                       " in the current folder: " + WhyNoFace(c.local[i]);
    if (kFiles[i].fallback != nullptr) {
      // The fonts folder holds tahoma.ttf for r (t: a text under that
      // name) and tahomabd.ttf for b; with no letters there is no folder.
      const bool regular = kFiles[i].code == 2;
      char there = '-';
      if (regular && c.folder.find('t') != std::string::npos) there = 't';
      line += std::string("; nor ") + kFiles[i].fallback + " in " +
              (windows / "Fonts").string() + ": " + WhyNoFace(there);
    }
    return line + " (" + c.message.substr(0, c.message.size() - 1) + ")\n";
  }
  return "no file of exit code " + std::to_string(c.code);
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
    EXPECT_EQ(run.err, SheetFaceMessage(c, folder.windows()));
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(sheet));
  }
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetFacesTest,
                         ::testing::ValuesIn(FaceCases()),
                         [](const ::testing::TestParamInfo<StartupCase>& i) {
                           return i.param.name;
                         });

// --dir names a folder as the file system does: a backslash is a character
// of a name and a path may be longer than the dialog program's 260, and a
// folder that is not there is named in the one line with the reason.
TEST(SheetExit, DirIsTheFileSystemsPath) {
  SheetFolder folder(FindFontSet("Identical").fixtures);
  const fs::path odd = folder.root() / "a\\b" / std::string(120, 'x') /
                       std::string(120, 'y') / "fonts";
  fs::create_directories(odd);
  for (const auto& entry : fs::directory_iterator(folder.fonts()))
    fs::copy_file(entry.path(), odd / entry.path().filename());
  ASSERT_GT(odd.string().size(), 260u);
  const ProgramRun made =
      RunSheet({"--dir", odd.string(), "--sizes", "8", "--weight", "regular",
                "--only", "glyphs", "--out", "made.png"},
               folder.fonts(), folder.windows());
  ExpectEnded(made, 0, folder.fonts() / "made.png");

  const fs::path gone = folder.root() / "gone";
  const ProgramRun missing =
      RunSheet({"--dir", gone.string()}, folder.fonts(), folder.windows());
  ASSERT_TRUE(missing.exited);
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.err, "glyphmere-sheet: cannot open win-tahoma.ttf in " +
                             gone.string() + ": " + std::strerror(ENOENT) +
                             "; nor tahoma.ttf in " +
                             (folder.windows() / "Fonts").string() + ": " +
                             std::strerror(ENOENT) + " (FT_New_Face (Win))\n");
}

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

// A picture too large to make (one size group's columns wider than a page
// on their own: 8 sources' 15 columns at 200 px, 16 times) is found before
// anything is drawn, and the run then replaces none of the user's files:
// neither the picture nor the table, which alone could have been made.
TEST(SheetOutput, PictureTooLargeReplacesNothing) {
  SheetFolder folder;
  for (const char* name : {"sheet.png", "table.csv"})
    std::ofstream(folder.fonts() / name) << "the user's own file\n";
  std::set<std::string> before;
  for (const auto& entry : std::filesystem::directory_iterator(folder.fonts()))
    before.insert(entry.path().filename().string());
  std::vector<std::string> arguments = {
      "--sizes", "200-256",   "--zoom", "16",        "--weight", "regular",
      "--out",   "sheet.png", "--csv",  "table.csv", "--only",   "glyphs"};
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
    arguments.push_back("--source");
    arguments.push_back(std::string(name) + "=" + FixturePath("base"));
  }
  const ProgramRun run = RunSheet(arguments, folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, 73) << run.err;
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_NE(run.err.find("too large"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" px"), std::string::npos) << run.err;
  for (const char* name : {"sheet.png", "table.csv"})
    EXPECT_EQ(ReadFile(folder.fonts() / name), "the user's own file\n") << name;
  std::set<std::string> after;
  for (const auto& entry : std::filesystem::directory_iterator(folder.fonts()))
    after.insert(entry.path().filename().string());
  EXPECT_EQ(after, before);
}

// The user's bytes in a message: a terminal's control sequence in a
// baseline's field, a stray byte in an argument, each printed as \xHH, the
// rest of the message kept.
TEST(SheetOutput, UsersBytesAreEscapedInMessages) {
  SheetFolder folder(FindFontSet("Identical").fixtures);
  std::ofstream(folder.fonts() / "base.csv", std::ios::binary)
      << "size,weight,codepoint,source,glyph,advance,left,top,width,rows,ink,"
         "status,diff_pixels,diff_sum,iou\n"
         "10,regular,U+05D0,Ros,1,7,1,7,5,7,35.000,\x1B]0;owned\x07,3,1.000,"
         "0.500\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int code;
    const char* shown;  // in the message, escaped
  };
  const Case cases[] = {
      {"BaselineField",
       {"--sizes", "10", "--baseline", "base.csv"},
       65,
       "unknown status '\\x1B]0;owned\\x07'"},
      {"Argument",
       {"--weight", "light\x9B\xFF"},
       64,
       "bad value 'light\\x9B\\xFF' for --weight"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run =
        RunSheet(c.arguments, folder.fonts(), folder.windows());
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exit_code, c.code) << run.err;
    EXPECT_TRUE(IsOneLine(run.err)) << ::testing::PrintToString(run.err);
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
    for (unsigned char b : run.err)
      EXPECT_TRUE(b == '\n' || (b >= 0x20 && b < 0x7F))
          << ::testing::PrintToString(run.err);
  }
}

// More workers than cores are taken as the cores, said once; the run is
// otherwise as with that number.
TEST(SheetOutput, JobsPastTheCoresAreTheCores) {
  SheetFolder folder(FindFontSet("Identical").fixtures);
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores == 0 || cores >= 1024) GTEST_SKIP() << "cores unknown";
  const ProgramRun run = RunSheet({"--sizes", "10", "--weight", "regular",
                                   "--jobs", "1024", "--csv", "table.csv"},
                                  folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "glyphmere-sheet: --jobs 1024 taken as " +
                         std::to_string(cores) + ", the machine's cores\n");
  EXPECT_EQ(ReadCsv(folder.fonts() / "table.csv").size(), 1u + 52 * 3);
}

}  // namespace
}  // namespace glyphmere_test
