// Sources named on the command line, end to end: every row of the table of
// two versions of one font, of five sources, of two faces of a collection
// and of the cantillation marks against FreeType directly; every refusal
// with its exit code, its one line and nothing written or touched; a
// baseline's rows of a source the run does not have, gone; and the default
// run on the six files, byte for byte the stored table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "reference.h"
#include "sheet_run.h"

namespace glyphmere_test {
namespace {

namespace fs = std::filesystem;

// Takes the whole file name, where FixturePath puts "sheet-" before and ".ttf" after a short one,
// so collections (.ttc) and fonts such as mac-only.ttf can be named too.
std::string FixtureFile(const std::string& name) {
  return std::string(GLYPHMERE_FIXTURE_DIR) + "/" + name;
}

// Both ends are included: 0x0591 to 0x05AF gives 31 codes. A `first` past `last` gives an empty
// list. `last` must be below 0xFFFFFFFF, since `c` would wrap to 0 and the loop would not end.
std::vector<uint32_t> Range(uint32_t first, uint32_t last) {
  std::vector<uint32_t> codes;
  for (uint32_t c = first; c <= last; c++) codes.push_back(c);
  return codes;
}

// A source of fixture fonts: "base" is sheet-base.ttf; a bold fixture of ""
// for none; "collection#1" is face 1 of sheet-collection.ttc.
TestSource Fixture(const std::string& name, const std::string& regular,
                   const std::string& bold = "") {
  // Goes by whole file names, extension included, and fills the one TestSource that both sides of
  // a test read: ExpectedTable takes its paths and indexes as they are, Argument writes them back
  // as command line text.
  TestSource source;
  source.name = name;
  const std::string files[2] = {regular, bold};
  for (int w = 0; w < 2; w++) {
    // A weight without a file keeps its empty path and index 0; Argument leaves the bold part out
    // on seeing that empty path.
    if (files[w].empty()) continue;
    std::string file = files[w];
    size_t hash = file.find('#');
    // The face number is cut off before the path is built, because the part after '#' is command
    // line syntax and no part of the file's name. "sheet-collection.ttc#1" becomes index 1 and the
    // file "sheet-collection.ttc". The text after '#' must start with a number, or std::stoi
    // throws.
    if (hash != std::string::npos) {
      source.index[w] = std::stoi(file.substr(hash + 1));
      file.resize(hash);
    }
    source.path[w] = FixtureFile(file);
  }
  return source;
}

// The inverse of Fixture: name=regular, then ",bold" if there is one, each path followed by "#"
// and its face number. Face 0 is written without a suffix, so those cases also cover the program's
// default face.
std::string Argument(const TestSource& s) {
  std::string text = s.name + "=" + s.path[0];
  if (s.index[0] != 0) text += "#" + std::to_string(s.index[0]);
  if (!s.path[1].empty()) {
    text += "," + s.path[1];
    if (s.index[1] != 0) text += "#" + std::to_string(s.index[1]);
  }
  return text;
}

// One run described twice. `arguments` goes to the program as text, while `sizes`, `weights`,
// `reference` and `characters` go to ExpectedTable as values. Nothing derives one from the other,
// so a change to an option must be made in both. `reference` is an index into `sources`.
struct SourcesCase {
  const char* name;
  std::vector<TestSource> sources;
  std::vector<std::string> arguments;  // besides the sources and outputs
  std::vector<int> sizes;              // what they mean, in table order
  std::vector<int> weights;
  int reference;
  std::vector<uint32_t> characters;
};

// Options left out are part of what is tested: with no --reference the first source is expected to
// be the reference, with no --chars the built-in list, and with no --weight both weights where
// both sources have a bold file, else regular alone. In CantillationAgainstAFontWithout, U+05D0 is
// asked for twice and expected once, at its first place, ahead of the lower-numbered marks.
std::vector<SourcesCase> SourcesCases() {
  const std::vector<uint32_t> list = SheetCharacters();
  // clang-format off
  return {
      {"TwoVersionsOneGlyphApart",
       {Fixture("old", "sheet-base.ttf"), Fixture("new", "sheet-wider.ttf")},
       {"--sizes", "10,12"}, {10, 12}, {0}, 0, list},
      {"TwoVersionsBothWeights",
       {Fixture("old", "sheet-base.ttf", "sheet-base.ttf"),
        Fixture("new", "sheet-wider.ttf", "sheet-differs.ttf")},
       {"--sizes", "10"}, {10}, {0, 1}, 0, list},
      {"FiveSourcesReferenceThird",
       {Fixture("base", "sheet-base.ttf"), Fixture("same", "sheet-same.ttf"),
        Fixture("shifted", "sheet-shifted.ttf"),
        Fixture("differs", "sheet-differs.ttf"),
        Fixture("wider", "sheet-wider.ttf")},
       {"--sizes", "8,20", "--reference", "shifted"}, {8, 20}, {0}, 2, list},
      {"TwoFacesOfACollection",
       {Fixture("first", "sheet-collection.ttc"),
        Fixture("second", "sheet-collection.ttc#1")},
       {"--sizes", "10"}, {10}, {0}, 0, list},
      {"CantillationMarks",
       {Fixture("marks", "sheet-cantillation.ttf"),
        Fixture("base", "sheet-base.ttf")},
       {"--sizes", "10,16", "--chars", "U+0591-U+05AF"}, {10, 16}, {0}, 0,
       Range(0x0591, 0x05AF)},
      {"CantillationAgainstAFontWithout",
       {Fixture("base", "sheet-base.ttf"),
        Fixture("marks", "sheet-cantillation.ttf")},
       {"--sizes", "12", "--chars", "U+05D0,U+0591-U+0593,U+05D0"}, {12}, {0}, 0,
       {0x05D0, 0x0591, 0x0592, 0x0593}},
      {"EveryCharacterOfTheReference",
       {Fixture("marks", "sheet-cantillation.ttf"),
        Fixture("base", "sheet-base.ttf")},
       {"--sizes", "10", "--chars", "font"}, {10}, {0}, 0,
       [] {
         // Written out by hand, since the expected side does not read the font's character map: 31
         // marks, two further points and five letters, 38 codes in ascending order. The letters
         // are added after the sort and keep the order, being higher than everything before them.
         std::vector<uint32_t> codes = {0x05B8, 0x05C3};
         for (uint32_t c : Range(0x0591, 0x05AF)) codes.push_back(c);
         std::sort(codes.begin(), codes.end());
         for (uint32_t c : Range(0x05D0, 0x05D4)) codes.push_back(c);
         return codes;
       }()},
  };
  // clang-format on
}

class SheetSourcesTest : public ::testing::TestWithParam<SourcesCase> {};

// Each case goes two ways, through FreeType into the expected rows and through the program into
// table.csv, and the two meet in Mismatches. The summary on standard output is then checked
// separately, by counting its lines.
TEST_P(SheetSourcesTest, RowsMatchFreeType) {
  const SourcesCase& c = GetParam();
  // Left without fonts: the sources are given by full path, and the folder serves as the current
  // directory in which the relative output names land.
  SheetFolder folder;
  Renderer renderer;
  ASSERT_TRUE(renderer.ok());
  const auto expected = ExpectedTable(renderer, c.sources, c.sizes, c.weights,
                                      c.reference, c.characters);
  std::vector<std::string> arguments;
  // The order of the --source options sets the column order, so it must be that of `c.sources`,
  // which ExpectedTable was given.
  for (const TestSource& s : c.sources)
    arguments.insert(arguments.end(), {"--source", Argument(s)});
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  arguments.insert(arguments.end(), {"--csv", "table.csv", "--out", "sheet.png",
                                     "--only", "glyphs"});
  const ProgramRun run = RunSheet(arguments, folder.fonts(), folder.windows());
  // A child that did not exit by itself has no exit code to judge, so this comes before the check
  // of the code.
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(ReadPngHeader(folder.fonts() / "sheet.png").error.empty());
  auto lines = ReadCsv(folder.fonts() / "table.csv");
  // Erasing the header from an empty vector would be undefined, so a table without lines has to
  // stop the test here.
  ASSERT_FALSE(lines.empty());
  lines.erase(lines.begin());
  for (const std::string& m : Mismatches(lines, expected)) ADD_FAILURE() << m;
  // The summary has a line for each other source against the reference,
  // by name, per size and weight: "regular  10 px  new  vs old  same ...".
  std::map<std::string, int> pairs;
  std::istringstream summary(run.out);
  for (std::string line; std::getline(summary, line);) {
    // Reading by words skips the runs of spaces that align the columns. Lines that lack "vs" as
    // the fifth word after the weight, size, "px" and source, or that name another reference, are
    // passed over, so other text in the output does no harm.
    std::istringstream words(line);
    std::string weight, size, px, source, vs, reference;
    if (words >> weight >> size >> px >> source >> vs >> reference &&
        vs == "vs" && reference == c.sources[c.reference].name)
      pairs[source]++;
  }
  for (size_t s = 0; s < c.sources.size(); s++) {
    const std::string& name = c.sources[s].name;
    // The reference is not compared with itself. Another source gets one line per size and weight:
    // two sizes in one weight make 2, and so does one size in both weights.
    int lines = static_cast<int>(s) == c.reference
                    ? 0
                    : static_cast<int>(c.sizes.size() * c.weights.size());
    // Indexing the map adds a 0 for a source that had no line, so a missing source shows up as 0
    // against the expected count.
    EXPECT_EQ(pairs[name], lines) << name << "\n" << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetSourcesTest,
                         ::testing::ValuesIn(SourcesCases()),
                         [](const ::testing::TestParamInfo<SourcesCase>& i) {
                           // GoogleTest allows only letters, digits and underscores in these names
                           // and wants them unique, which binds the `name` of every case.
                           return std::string(i.param.name);
                         });

// Bare arguments: one weight, each source named after its file.
TEST(SheetSourcesBare, NamedAfterTheirFiles) {
  // The copies are renamed so that the names v1 and v2 can only come from the file names. The
  // expected side reads the original fixtures under those names, which gives the same glyphs
  // because the bytes are the same.
  SheetFolder folder;
  fs::copy_file(FixtureFile("sheet-base.ttf"), folder.fonts() / "v1.ttf");
  fs::copy_file(FixtureFile("sheet-wider.ttf"), folder.fonts() / "v2.ttf");
  Renderer renderer;
  const auto expected = ExpectedTable(
      renderer,
      {Fixture("v1", "sheet-base.ttf"), Fixture("v2", "sheet-wider.ttf")}, {9},
      {0}, 0, SheetCharacters());
  const ProgramRun run =
      RunSheet({"v1.ttf", "v2.ttf", "--sizes", "9", "--csv", "t.csv"},
               folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;
  auto lines = ReadCsv(folder.fonts() / "t.csv");
  ASSERT_FALSE(lines.empty());
  lines.erase(lines.begin());
  for (const std::string& m : Mismatches(lines, expected)) ADD_FAILURE() << m;
  // With neither --out nor --only given, both pictures are expected under their default names in
  // the current directory.
  EXPECT_TRUE(fs::exists(folder.fonts() / "glyphmere-sheet.png"));
  EXPECT_TRUE(fs::exists(folder.fonts() / "glyphmere-text.png"));
}

// The cases expect 64 for a command line that cannot be accepted, 66 for a source file that cannot
// be used and 65 when the reference has no character to draw. SeventeenSources names files that do
// not exist and still expects 64, so the count has to be refused before the files are looked at.
struct RefusalCase {
  const char* name;
  std::vector<std::string> arguments;  // "@" stands for the fixture folder
  int exit_code;
  const char* message;  // in the one line
};

// clang-format off
const RefusalCase kRefusals[] = {
    {"BadName",             {"--source", "a b=@/sheet-base.ttf"},           64, "bad source name 'a b'"},
    {"NameTooLong",         {"--source", "abcdefghijklmnopqrstuvwxy=@/sheet-base.ttf"}, 64, "bad source name"},
    {"NameTwice",           {"--source", "a=@/sheet-base.ttf", "--source", "a=@/sheet-same.ttf"}, 64, "'a' is given twice"},
    {"BareNameTwice",       {"@/sheet-base.ttf", "--source", "sheet-base=@/sheet-same.ttf"}, 64, "'sheet-base' is given twice"},
    {"UnknownReference",    {"--source", "a=@/sheet-base.ttf", "--reference", "Win"}, 64, "unknown reference 'Win'"},
    {"BoldWithoutBoldFile", {"--source", "a=@/sheet-base.ttf", "--weight", "both"}, 64, "'a' has no bold file"},
    {"SourceWithDir",       {"--source", "a=@/sheet-base.ttf", "--dir", "@"}, 64, "--dir"},
    {"BareFileWithDir",     {"@/sheet-base.ttf", "--dir", "@"},              64, "--dir"},
    {"SeventeenSources",    {"@/sheet-base.ttf", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"}, 64, "17 sources"},
    {"CharsBadItem",        {"@/sheet-base.ttf", "--chars", "U+05D0,alef"}, 64, "'alef'"},
    {"CharsBackwards",      {"@/sheet-base.ttf", "--chars", "U+05EA-U+05D0"}, 64, "'U+05EA-U+05D0'"},
    {"FileMissing",         {"--source", "gone=@/no-such.ttf"},             66, "source gone: "},
    {"FileNotAFont",        {"--source", "text=@/../fixtures-not-a-font.txt"}, 66, "source text: "},
    {"FileAFolder",         {"--source", "dir=@"},                          66, "not a regular file"},
    {"FaceIndexPastFaces",  {"--source", "c=@/sheet-collection.ttc#2"},     66, "no face 2: the file has 2 faces"},
    {"BoldFaceIndexPast",   {"--source", "b=@/sheet-base.ttf,@/sheet-base.ttf#1"}, 66, "no face 1: the file has 1 face"},
    {"CharsFontOfNoCharacter", {"--source", "m=@/mac-only.ttf", "--chars", "font"}, 65, "--chars names no character of the reference, m"},
    {"SourceIsAnOutput",    {"@/sheet-base.ttf", "--out", "@/sheet-base.ttf"}, 64, "name the same file"},
};
// clang-format on

class SheetSourceRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The checks after the exit are EXPECTs, so one run reports a wrong code, a wrong message and a
// changed file together.
TEST_P(SheetSourceRefusalTest, OneLineAndNothingWritten) {
  const RefusalCase& c = GetParam();
  SheetFolder folder;
  // The user's fonts, and an old picture where the run would write one.
  const fs::path fonts = folder.root() / "user";
  // "@" becomes this folder of copies, so a program that wrote to its input would spoil a copy and
  // not the shared fixtures. It lies beside the run's current directory, which keeps the listing
  // of that directory below free of the fonts.
  fs::create_directory(fonts);
  for (const char* name : {"sheet-base.ttf", "sheet-same.ttf",
                           "sheet-collection.ttc", "mac-only.ttf"})
    fs::copy_file(FixtureFile(name), fonts / name);
  // Placed one level up, where "@/../fixtures-not-a-font.txt" finds it. The stream is a temporary,
  // closed at the end of the statement, so the text is on disk before the program starts.
  std::ofstream(folder.root() / "fixtures-not-a-font.txt") << "not a font\n";
  std::map<fs::path, std::string> before;
  for (const auto& entry : fs::directory_iterator(fonts))
    before[entry.path()] = ReadFile(entry.path());
  std::ofstream(folder.fonts() / "glyphmere-sheet.png") << "old picture";

  std::vector<std::string> arguments;
  for (std::string a : c.arguments) {
    // Replaces every "@", as BoldFaceIndexPast has two in one argument. The search begins again
    // from the front each time, so the folder's own path must not contain "@".
    for (size_t at; (at = a.find('@')) != std::string::npos;)
      a.replace(at, 1, fonts.string());
    arguments.push_back(a);
  }
  // Asks for a table in every case, so that a refusal coming after the table was begun would leave
  // table.csv behind to be found.
  arguments.insert(arguments.end(), {"--csv", "table.csv"});
  const ProgramRun run = RunSheet(arguments, folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  // rfind limited to position 0 can match only at the start, so this tests the prefix of the line.
  EXPECT_EQ(run.err.rfind("glyphmere-sheet: ", 0), 0u) << run.err;
  EXPECT_EQ(run.out, "");
  // Nothing made, nothing of the user's touched.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder.fonts()))
    left.push_back(entry.path().filename().string());
  // The old picture must be the only entry, which rules out the table, a second picture and any
  // temporary file left over.
  EXPECT_EQ(left, std::vector<std::string>{"glyphmere-sheet.png"});
  EXPECT_EQ(ReadFile(folder.fonts() / "glyphmere-sheet.png"), "old picture");
  for (const auto& [path, bytes] : before)
    EXPECT_EQ(ReadFile(path), bytes) << path;
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetSourceRefusalTest,
                         ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& i) {
                           return std::string(i.param.name);
                         });

// A baseline of three sources against a run of two: the third source's
// rows are gone, the others' matched.
TEST(SheetSourcesBaseline, RowsOfASourceNotInTheRunAreGone) {
  SheetFolder folder;
  const std::string a = "a=" + FixtureFile("sheet-base.ttf");
  const std::string b = "b=" + FixtureFile("sheet-wider.ttf");
  const std::string c = "c=" + FixtureFile("sheet-differs.ttf");
  // Shared by both runs so that their rows cover the same glyphs: five characters at one size in
  // one weight, 5 rows a source.
  const std::vector<std::string> common = {
      "--sizes", "10", "--only", "glyphs", "--chars", "U+05D0-U+05D4"};
  std::vector<std::string> first = {"--source", a, "--source", b,
                                    "--source", c, "--csv",    "before.csv"};
  first.insert(first.end(), common.begin(), common.end());
  // Leaves before.csv in the current directory, 15 rows for three sources; the second run has the
  // same directory and reads it by its bare name.
  ProgramRun run = RunSheet(first, folder.fonts(), folder.windows());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> second = {"--source",      a,
                                     "--source",      b,
                                     "--baseline",    "before.csv",
                                     "--changes-csv", "changes.csv"};
  second.insert(second.end(), common.begin(), common.end());
  run = RunSheet(second, folder.fonts(), folder.windows());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Of the 15 baseline rows, the 10 of a and b are drawn again from the same files and so
  // unchanged, and the 5 of c have no counterpart. The text is matched with its double spaces.
  EXPECT_NE(
      run.out.find("unchanged 10  improved 0  regressed 0  new 0  gone 5"),
      std::string::npos)
      << run.out;
  auto rows = ReadCsv(folder.fonts() / "changes.csv");
  // The header and the five gone rows; unchanged rows are not listed. The loop therefore starts at
  // 1, and reads the source from field 6 and the kind of change from field 7.
  ASSERT_EQ(rows.size(), 6u);
  for (size_t i = 1; i < rows.size(); i++) {
    EXPECT_EQ(rows[i][6], "c");
    EXPECT_EQ(rows[i][7], "gone");
  }
}

// The six files with no option: the table byte for byte as the stored one,
// written by the program before sources could be named.
TEST(SheetSixFiles, DefaultTableIsTheStoredOne) {
  // The fixtures are copied under their LocalName names, by which the program finds them in its
  // current directory without being given a source.
  SheetFolder folder(FindFontSet("Variants").fixtures);
  const ProgramRun run = RunSheet({"--csv", "table.csv", "--only", "glyphs"},
                                  folder.fonts(), folder.windows());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string stored =
      ReadFile(fs::path(GLYPHMERE_SHEET_TEST_DATA) / "six-files-default.csv");
  // ReadFile returns an empty string for a file it cannot open, so without this a missing stored
  // table and a missing new one would compare equal.
  ASSERT_FALSE(stored.empty());
  // Compared inside EXPECT_TRUE, so a failure does not print both tables in full.
  EXPECT_TRUE(ReadFile(folder.fonts() / "table.csv") == stored);
}

}  // namespace
}  // namespace glyphmere_test
