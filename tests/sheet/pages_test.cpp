// Pictures too large for one file made in pages: each page decoded whole,
// within 32767 px a side, and pixel for pixel the picture a run of its
// sizes (or characters) alone makes; the list of pages the run prints; the
// names the pages take, and those refused before any work.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "picture.h"
#include "sheet_run.h"

namespace glyphmere_test {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxSide = 32767;

// A page as the run lists it: its file and what it holds.
struct ListedPage {
  std::string file;
  int width = 0, height = 0;
  std::string sizes;       // as --sizes takes them
  std::string characters;  // "27-52" when the rows were split, else ""
};

// The lines of the list under "The NAME in N pages ...:".
std::vector<ListedPage> ListedPages(const std::string& out,
                                    const std::string& name) {
  std::vector<ListedPage> pages;
  size_t at = out.find("The " + name + " in ");
  if (at == std::string::npos) return pages;
  std::istringstream lines(out.substr(out.find('\n', at) + 1));
  const std::regex line(
      R"(  (\S+) +(\d+) x (\d+) px, sizes ([0-9,-]+), [a-z ]+(, characters (\d+-\d+) of \d+)?(, lines .*)?)");
  for (std::string text; std::getline(lines, text);) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) break;
    pages.push_back({m[1], std::stoi(m[2]), std::stoi(m[3]), m[4], m[6]});
  }
  return pages;
}

// The characters "a-b" of the dialog's list, as --chars takes them.
std::string CharactersOf(const std::string& range, const fs::path& table) {
  std::vector<std::vector<std::string>> rows = ReadCsv(table);
  std::vector<std::string> codepoints;
  for (size_t r = 1; r < rows.size(); r++)
    if (codepoints.empty() || codepoints.back() != rows[r][2])
      codepoints.push_back(rows[r][2]);
  int first = std::stoi(range.substr(0, range.find('-')));
  int last = std::stoi(range.substr(range.find('-') + 1));
  std::string chars;
  for (int c = first; c <= last; c++)
    chars += (chars.empty() ? "" : ",") + codepoints[c - 1];
  return chars;
}

struct PagesCase {
  const char* name;
  const char* picture;  // "glyph sheet" or "text sheet"
  std::vector<std::string> arguments;
  size_t pages;  // at least
};

void PrintTo(const PagesCase& c, std::ostream* os) { *os << c.name; }

class SheetPages : public testing::TestWithParam<PagesCase> {};

// Each page decoded to its last row, within the side, with the header of
// the picture; and equal, pixel for pixel, to the picture of a run of the
// page's sizes (or characters) alone, which fits in one file.
TEST_P(SheetPages, EveryPageIsThePictureOfItsPartAlone) {
  const PagesCase& c = GetParam();
  SheetFolder folder;
  const std::string font = FixturePath("base");
  std::vector<std::string> common = {"--source", "a=" + font, "--source",
                                     "b=" + font};
  common.insert(common.end(), c.arguments.begin(), c.arguments.end());
  const bool text = std::string(c.picture) == "text sheet";
  const std::string option = text ? "--text-out" : "--out";
  // An earlier run's page past those this run makes stays the user's.
  const std::string kept = "the user's own file\n";
  std::ofstream(folder.fonts() / "pic-99.png") << kept;
  std::vector<std::string> arguments = common;
  for (const std::string& more :
       {option, std::string("pic.png"), std::string("--csv"),
        std::string("table.csv")})
    arguments.push_back(more);
  const ProgramRun run = RunSheet(arguments, folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<ListedPage> pages = ListedPages(run.out, c.picture);
  ASSERT_GE(pages.size(), c.pages) << run.out.substr(0, 2000);
  EXPECT_TRUE(ReadFile(folder.fonts() / "pic-99.png") == kept);
  for (size_t p = 0; p < pages.size(); p++) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const std::string file =
        p == 0 ? "pic.png" : "pic-" + std::to_string(p + 1) + ".png";
    EXPECT_EQ(pages[p].file, file);
    const Picture page = DecodePng(folder.fonts() / file);
    ASSERT_EQ(page.error, "");
    EXPECT_EQ(page.width, pages[p].width);
    EXPECT_EQ(page.height, pages[p].height);
    EXPECT_LE(page.width, kMaxSide);
    EXPECT_LE(page.height, kMaxSide);
    // The same picture from a run of this page's part alone.
    std::vector<std::string> alone = common;
    for (size_t a = 0; a + 1 < alone.size(); a++) {
      if (alone[a] == "--sizes") alone[a + 1] = pages[p].sizes;
      if (alone[a] == "--chars" && !pages[p].characters.empty())
        alone[a + 1] =
            CharactersOf(pages[p].characters, folder.fonts() / "table.csv");
    }
    alone.push_back(option);
    alone.push_back("alone.png");
    const ProgramRun one = RunSheet(alone, folder.fonts(), folder.windows());
    ASSERT_EQ(one.exit_code, 0) << one.err;
    EXPECT_EQ(one.out.find("pages of at most"), std::string::npos);
    const Picture expected = DecodePng(folder.fonts() / "alone.png");
    ASSERT_EQ(expected.error, "");
    ASSERT_EQ(page.width, expected.width);
    ASSERT_EQ(page.height, expected.height);
    int wrong = 0, first = -1;
    for (size_t i = 0; i < page.pixels.size(); i++)
      if (page.pixels[i] != expected.pixels[i] && wrong++ == 0)
        first = static_cast<int>(i);
    EXPECT_EQ(wrong, 0) << "first at x " << first % page.width << ", y "
                        << first / page.width;
    // The header's title and legend: the first page's, on every page (the
    // part under the title the narrower of the two holds).
    if (p > 0) {
      const Picture front = DecodePng(folder.fonts() / "pic.png");
      const int width = std::min(front.width, page.width) - 12;
      int differ = 0, ink = 0;
      for (int y = 0; y < 100; y++)
        for (int x = 0; x < std::min(width, 800); x++) {
          differ += front.At(x, y) != page.At(x, y);
          ink += page.At(x, y) != kBackground;
        }
      EXPECT_EQ(differ, 0);
      EXPECT_GT(ink, 1000);
    }
  }
}

// clang-format off
const PagesCase kPagesCases[] = {
    // Size groups across: 41 groups of about 1,000 px.
    {"GroupsAcross", "glyph sheet",
     {"--sizes", "200-240", "--zoom", "2", "--chars", "U+05D0", "--weight", "regular",
      "--only", "glyphs"}, 2},
    // One band's 52 rows, 1,100 px each, split down into whole rows: of
    // characters the font lacks, whose cells (the same for every row, and
    // the same in a run of some of them) make the rows of a page those of
    // a run of its characters alone.
    {"RowsDown", "glyph sheet",
     {"--sizes", "64", "--zoom", "16", "--weight", "regular", "--chars", "U+0041-U+0074",
      "--only", "glyphs"}, 2},
    // A line at 100 to 120 px, 4 times: its size groups across.
    {"TextGroupsAcross", "text sheet",
     {"--sizes", "100-120", "--zoom", "4", "--weight", "regular", "--text",
      "\xD7\x90\xD7\x91\xD7\x92", "--only", "text"}, 2},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Pages, SheetPages, testing::ValuesIn(kPagesCases),
                         [](const testing::TestParamInfo<PagesCase>& info) {
                           return info.param.name;
                         });

struct RefusedCase {
  const char* name;
  std::vector<std::string> arguments;
  int exit_code;
  const char* says;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class SheetPagesRefused : public testing::TestWithParam<RefusedCase> {};

// Refused before anything is written: no file of the folder changes and
// none is added, and one line says why.
TEST_P(SheetPagesRefused, BeforeAnyOutput) {
  const RefusedCase& c = GetParam();
  SheetFolder folder;
  const std::string font = FixturePath("base");
  fs::copy_file(font, folder.fonts() / "font-2.png");
  std::ofstream(folder.fonts() / "lines-2.png") << "\xD7\x90\n";
  std::ofstream(folder.fonts() / "pic.png") << "the user's own file\n";
  std::set<std::string> before;
  for (const auto& entry : fs::directory_iterator(folder.fonts()))
    before.insert(entry.path().filename().string());
  std::vector<std::string> arguments = {"--source", "a=" + font, "--source",
                                        "b=" + font};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const ProgramRun run = RunSheet(arguments, folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  std::set<std::string> after;
  for (const auto& entry : fs::directory_iterator(folder.fonts()))
    after.insert(entry.path().filename().string());
  EXPECT_EQ(after, before);
  EXPECT_TRUE(ReadFile(folder.fonts() / "pic.png") == "the user's own file\n");
}

// The glyph sheet of sizes 200-240 at zoom 2 makes pic.png and pic-2.png.
#define LETTERS "\xD7\x90\xD7\x91\xD7\x92\xD7\x93\xD7\x94"
#define WIDE                                                            \
  "--sizes", "200-240", "--zoom", "2", "--chars", "U+05D0", "--weight", \
      "regular"
// clang-format off
const RefusedCase kRefusedCases[] = {
    {"PageIsAnotherOutput",  {WIDE, "--out", "pic.png", "--csv", "pic-2.png"},                 64, "pic-2.png"},
    {"PageIsTheTextPicture", {WIDE, "--out", "pic.png", "--text-out", "pic-2.png"}, 64, "pic-2.png"},
    {"PageIsTheTextFile",    {WIDE, "--only", "glyphs", "--text-file", "lines-2.png", "--out", "lines.png"}, 64, "lines-2.png"},
    {"PageIsAFontRead",      {WIDE, "--only", "glyphs", "--source", "c=font-2.png", "--out", "font.png"},    64, "font-2.png"},
    // One group alone past a page: 250 px at 16 times, in 8 sources' 15
    // columns; a line of 10 letters at 256 px, 16 times.
    {"GroupWiderThanAPage",  {"--source", "c=font-2.png", "--source", "d=font-2.png", "--source", "e=font-2.png",
                              "--source", "f=font-2.png", "--source", "g=font-2.png", "--source", "h=font-2.png",
                              "--sizes", "250-256", "--zoom", "16", "--chars", "U+05D0", "--weight", "regular",
                              "--only", "glyphs", "--out", "pic.png"},
                                                                                   73, "too large for a page"},
    {"TextGroupWiderThanAPage", {"--sizes", "256", "--zoom", "16", "--weight", "regular", "--only", "text",
                              "--text", LETTERS LETTERS, "--text-out", "pic.png"},
                                                                                   73, "too large for a page"},
};
// clang-format on
#undef WIDE
#undef LETTERS

INSTANTIATE_TEST_SUITE_P(Pages, SheetPagesRefused,
                         testing::ValuesIn(kRefusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace glyphmere_test
