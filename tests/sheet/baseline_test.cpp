// A run against the tables of an earlier one, as two runs of the program on
// fixture fonts with known changes: the changes table equal to what the
// rule, written out here, makes of the two runs' own tables, the rows each
// fixture was made to change, the summary's counts and the gate both ways;
// then the baselines that are refused, each at its line, with nothing
// written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "reference.h"
#include "sheet_run.h"

namespace glyphmere_test {
namespace {

namespace fs = std::filesystem;

using Fonts = std::array<std::string, 6>;
using Row = std::vector<std::string>;

// Font sets in LocalName order: Win regular, Win bold, Ros regular, Ros
// bold, Wine regular, Wine bold. "Later" changes each of "Variants"' four
// other fonts: Ros regular same to differs (he and the sof pasuq now
// differ), Ros bold differs to longer (he's diff_sum grows by one pixel at
// 10 px, four at 20 px), Wine regular shifted to wider (gimel and qamats
// back in place, bet still shifted, qamats in the text further off), Wine
// bold missing to failed (dalet back, gimel fails).
// clang-format off
const Fonts kVariants = {"base", "base", "same",    "differs", "shifted", "missing"};
const Fonts kLater    = {"base", "base", "differs", "longer",  "wider",   "failed"};
const Fonts kIdentical = {"base", "base", "base",   "base",    "base",    "base"};
const Fonts kDiffers  = {"base", "base", "differs", "base",    "base",    "base"};
const Fonts kShifted  = {"base", "base", "base",    "base",    "shifted", "base"};
const Fonts kWider    = {"base", "base", "base",    "base",    "wider",   "base"};
// clang-format on

// Bet, qamats, alef: the mark's offset from its base follows bet's advance.
const char kLine[] = "\xD7\x91\xD6\xB8\xD7\x90";

// ---- The rule written out

// The orders of the README, best first; the reference's own row stands
// with same.
int Rank(const std::string& table, const std::string& status) {
  static const std::vector<std::string> glyphs = {
      "same", "shifted", "differs", "missing", "oversized", "failed"};
  static const std::vector<std::string> text = {
      "same", "advance", "moved", "composed", "missing", "failed"};
  if (status == "reference") return 0;
  const auto& order = table == "glyphs" ? glyphs : text;
  return static_cast<int>(std::find(order.begin(), order.end(), status) -
                          order.begin());
}

std::string ByOrder(long long before, long long after) {
  return after > before ? "regressed" : after < before ? "improved" : "";
}

// The table's key fields: size, weight, codepoint, source; for the text
// size, weight, line, char, codepoint, source.
std::string Key(const std::string& table, const Row& r) {
  if (table == "glyphs") return r[0] + "," + r[1] + "," + r[2] + "," + r[3];
  return r[0] + "," + r[1] + "," + r[2] + "," + r[3] + "," + r[4] + "," + r[5];
}

// Pixels with decimals as 64ths, and rounded to whole pixels as drawn
// (halves up).
long long Sixtyfourths(const std::string& pixels) {
  return std::llround(std::stod(pixels) * 64);
}
long long Drawn(long long p) {
  return static_cast<long long>(std::floor((p + 32) / 64.0));
}

// Each text row's mark distance from the reference's row of the same key:
// by the offsets as drawn, in whole pixels (`drawn`), and by the ink, the
// larger change of ink_dx and ink_dy in hundredths (`ink`); -1 for none.
struct Distance {
  long long drawn = -1, ink = -1;
};
std::map<std::string, Distance> Offsets(const std::vector<Row>& rows,
                                        const std::string& reference) {
  auto drawn = [](const Row& r, int at) {
    long long p = Sixtyfourths(r[at]), d = Sixtyfourths(r[at + 3]);
    return Drawn(p) - Drawn(p - d);
  };
  auto hundredths = [](const std::string& pixels) {
    return std::llround(std::stod(pixels) * 100);
  };
  std::map<std::string, const Row*> references;
  for (const Row& r : rows)
    if (r[5] == reference)
      references[r[0] + r[1] + r[2] + "," + r[3] + r[4]] = &r;
  std::map<std::string, Distance> offsets;
  for (const Row& r : rows) {
    const Row& ref = *references.at(r[0] + r[1] + r[2] + "," + r[3] + r[4]);
    Distance& d = offsets[Key("text", r)];
    if (!r[10].empty() && !ref[10].empty()) {
      long long x = std::llabs(drawn(r, 7) - drawn(ref, 7));
      long long y = std::llabs(drawn(r, 8) - drawn(ref, 8));
      d.drawn = std::max(x, y);
    }
    if (!r[12].empty() && !ref[12].empty())
      d.ink = std::max(std::llabs(hundredths(r[12]) - hundredths(ref[12])),
                       std::llabs(hundredths(r[13]) - hundredths(ref[13])));
  }
  return offsets;
}

struct Expected {
  std::vector<std::string> lines;  // of the changes table, no header
  std::map<std::string, int> counts;
};

// The changes table's lines for one table, from the baseline's rows and
// this run's: the changed rows in this run's order, then the gone ones in
// the baseline's.
void ExpectChanges(const std::string& table, const std::vector<Row>& before,
                   const std::vector<Row>& after, double tolerance,
                   Expected* expected) {
  std::map<std::string, const Row*> earlier;
  for (const Row& r : before) earlier[Key(table, r)] = &r;
  std::map<std::string, Distance> offsets_before, offsets_after;
  if (table == "text") {
    offsets_before = Offsets(before, "Win");
    offsets_after = Offsets(after, "Win");
  }
  const int status = table == "glyphs" ? 11 : 14;
  // The distances compared: by the ink where each row there is has it,
  // else by the offsets as drawn; the ink with two decimals.
  auto by_ink = [&](const Row* b, const Row* a) {
    return (b == nullptr || offsets_before[Key(table, *b)].ink >= 0) &&
           (a == nullptr || offsets_after[Key(table, *a)].ink >= 0);
  };
  auto written = [&](const Distance& d, bool ink) {
    if (ink) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", d.ink / 100.0);
      return std::string(text);
    }
    return d.drawn < 0 ? std::string() : std::to_string(d.drawn) + ".00";
  };
  auto line = [&](const Row* b, const Row* a, const std::string& change) {
    const Row& k = a != nullptr ? *a : *b;
    std::string text = table + "," + k[0] + "," + k[1] + ",";
    text += table == "glyphs" ? ",," + k[2] + "," + k[3]
                              : k[2] + "," + k[3] + "," + k[4] + "," + k[5];
    text += "," + change + "," + (b ? (*b)[status] : "") + "," +
            (a ? (*a)[status] : "") + ",";
    if (table == "glyphs")
      text += (b ? (*b)[13] : "") + "," + (a ? (*a)[13] : "") + ",,";
    else
      text += ",," +
              (b ? written(offsets_before[Key(table, *b)], by_ink(b, a)) : "") +
              "," +
              (a ? written(offsets_after[Key(table, *a)], by_ink(b, a)) : "");
    return text;
  };
  std::set<std::string> matched;
  for (const Row& a : after) {
    auto found = earlier.find(Key(table, a));
    if (found == earlier.end()) {
      expected->lines.push_back(line(nullptr, &a, "new"));
      expected->counts["new"]++;
      continue;
    }
    const Row& b = *found->second;
    matched.insert(found->first);
    std::string change =
        ByOrder(Rank(table, b[status]), Rank(table, a[status]));
    // The figures count between rows of one status.
    if (change.empty() && b[status] == a[status]) {
      if (table == "glyphs" && !b[13].empty() && !a[13].empty()) {
        long long grown = std::llround(std::stod(a[13]) * 1000) -
                          std::llround(std::stod(b[13]) * 1000);
        if (grown > tolerance * 1000) change = "regressed";
        if (-grown > tolerance * 1000) change = "improved";
      }
      const Distance& ob = offsets_before[Key(table, b)];
      const Distance& oa = offsets_after[Key(table, a)];
      // Ink more than half a pixel further or nearer; without it on both,
      // a pixel as drawn.
      if (table == "text" && ob.ink >= 0 && oa.ink >= 0)
        change = oa.ink - ob.ink > 50   ? "regressed"
                 : ob.ink - oa.ink > 50 ? "improved"
                                        : "";
      else if (table == "text" && ob.drawn >= 0 && oa.drawn >= 0)
        change = ByOrder(ob.drawn, oa.drawn);
    }
    if (change.empty()) {
      expected->counts["unchanged"]++;
      continue;
    }
    expected->lines.push_back(line(&b, &a, change));
    expected->counts[change]++;
  }
  for (const Row& b : before)
    if (!matched.count(Key(table, b))) {
      expected->lines.push_back(line(&b, nullptr, "gone"));
      expected->counts["gone"]++;
    }
}

std::vector<Row> Rows(const fs::path& path) {
  std::vector<Row> rows = ReadCsv(path);
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The summary's line for a table: "changes in the glyphs against P:
// unchanged N  improved N  regressed N  new N  gone N".
std::string CountsLine(const std::string& what, const std::string& path,
                       std::map<std::string, int> counts) {
  std::string text = "changes in the " + what + " against " + path + ":";
  for (const char* kind : {"unchanged", "improved", "regressed", "new", "gone"})
    text += std::string("  ") + kind + " " + std::to_string(counts[kind]);
  return text;
}

// ---- Pairs of runs

// A row the fixtures were made to change, and what it must become; line
// 0 for a glyph.
struct Spot {
  const char* table;
  int size;
  const char* weight;
  int line, character;
  const char* codepoint;
  const char* source;
  const char* change;  // "unchanged": not in the changes table
};

struct PairCase {
  const char* name;
  Fonts before, after;
  std::vector<std::string> before_arguments, after_arguments;
  double tolerance;  // given as --tolerance when not 0
  int code;          // with --fail-on-regression
  std::vector<Spot> spots;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kTen20 = {"--sizes", "10,20", "--text", kLine};

// clang-format off
const PairCase kPairCases[] = {
    {"SameFontsUnchanged", kVariants, kVariants, kTen20, kTen20, 0, 0, {
        {"glyphs", 10, "regular", 0, 0, "U+05D4", "Ros",  "unchanged"},
        {"text",   10, "regular", 1, 1, "U+05B8", "Wine", "unchanged"}}},
    {"LaterFonts", kVariants, kLater, kTen20, kTen20, 0, 1, {
        {"glyphs", 10, "regular", 0, 0, "U+05D4", "Ros",  "regressed"},   // same, differs
        {"glyphs", 20, "regular", 0, 0, "U+05C3", "Ros",  "regressed"},   // same, differs
        {"glyphs", 10, "bold",    0, 0, "U+05D4", "Ros",  "regressed"},   // diff_sum 2 to 3
        {"glyphs", 20, "bold",    0, 0, "U+05D4", "Ros",  "regressed"},   // diff_sum 8 to 12
        {"glyphs", 10, "bold",    0, 0, "U+05C3", "Ros",  "unchanged"},   // the same dot
        {"glyphs", 10, "regular", 0, 0, "U+05D2", "Wine", "improved"},    // shifted, same
        {"glyphs", 10, "regular", 0, 0, "U+05D1", "Wine", "unchanged"},   // shifted both
        {"glyphs", 10, "bold",    0, 0, "U+05D3", "Wine", "improved"},    // missing, same
        {"glyphs", 20, "bold",    0, 0, "U+05D2", "Wine", "regressed"},   // same, failed
        {"glyphs", 10, "regular", 0, 0, "U+05D0", "Win",  "unchanged"},   // the reference
        {"text",   10, "regular", 1, 1, "U+05B8", "Wine", "regressed"},   // moved, further
        {"text",   10, "regular", 1, 0, "U+05D1", "Wine", "unchanged"}}}, // moved, no offset
    {"LaterFontsWithinTolerance", kVariants, kLater, kTen20, kTen20, 1.5, 1, {
        {"glyphs", 10, "bold",    0, 0, "U+05D4", "Ros",  "unchanged"},   // grew 1
        {"glyphs", 20, "bold",    0, 0, "U+05D4", "Ros",  "regressed"},   // grew 4
        {"glyphs", 10, "regular", 0, 0, "U+05D4", "Ros",  "regressed"}}}, // status counts
    {"GrowthEqualToTolerance", kVariants, kLater, kTen20, kTen20, 4, 1, {
        {"glyphs", 20, "bold",    0, 0, "U+05D4", "Ros",  "unchanged"}}},
    {"EarlierFonts", kLater, kVariants, kTen20, kTen20, 0, 1, {
        {"glyphs", 10, "bold",    0, 0, "U+05D4", "Ros",  "improved"},    // diff_sum 3 to 2
        {"glyphs", 10, "regular", 0, 0, "U+05D4", "Ros",  "improved"},    // differs, same
        {"glyphs", 10, "bold",    0, 0, "U+05D3", "Wine", "regressed"},   // same, missing
        {"glyphs", 10, "bold",    0, 0, "U+05D2", "Wine", "improved"},    // failed, same
        {"text",   20, "regular", 1, 1, "U+05B8", "Wine", "improved"}}},  // moved, nearer
    {"EarlierFontsWithinTolerance", kLater, kVariants, kTen20, kTen20, 1.5, 1, {
        {"glyphs", 10, "bold",    0, 0, "U+05D4", "Ros",  "unchanged"},
        {"glyphs", 20, "bold",    0, 0, "U+05D4", "Ros",  "improved"}}},
    {"OnlyImprovementsPass", kDiffers, kIdentical, kTen20, kTen20, 0, 0, {
        {"glyphs", 10, "regular", 0, 0, "U+05D4", "Ros",  "improved"},
        {"glyphs", 20, "regular", 0, 0, "U+05C3", "Ros",  "improved"}}},
    {"MarkFurther", kShifted, kWider, kTen20, kTen20, 0, 1, {
        {"text",   10, "regular", 1, 1, "U+05B8", "Wine", "regressed"},
        {"text",   10, "bold",    1, 1, "U+05B8", "Wine", "unchanged"}}},
    {"MarkNearer", kWider, kShifted, kTen20, kTen20, 0, 1, {
        {"text",   10, "regular", 1, 1, "U+05B8", "Wine", "improved"},
        {"glyphs", 10, "regular", 0, 0, "U+05D2", "Wine", "regressed"}}},  // same, shifted
    {"MarkBackInPlace", kShifted, kIdentical, kTen20, kTen20, 0, 0, {
        {"text",   10, "regular", 1, 1, "U+05B8", "Wine", "improved"},    // moved, same
        {"text",   10, "regular", 1, 0, "U+05D1", "Wine", "improved"}}},
    {"SizeAddedAndRemoved", kIdentical, kIdentical, kTen20,
        {"--sizes", "10,12", "--text", kLine}, 0, 0, {
        {"glyphs", 12, "regular", 0, 0, "U+05D0", "Win",  "new"},
        {"glyphs", 20, "bold",    0, 0, "U+05D4", "Ros",  "gone"},
        {"glyphs", 10, "bold",    0, 0, "U+05D4", "Ros",  "unchanged"},
        {"text",   12, "bold",    1, 1, "U+05B8", "Wine", "new"},
        {"text",   20, "regular", 1, 2, "U+05D0", "Win",  "gone"}}},
    {"WeightRemoved", kVariants, kLater, kTen20,
        {"--sizes", "10,20", "--weight", "regular", "--text", kLine}, 0, 1, {
        {"glyphs", 10, "bold",    0, 0, "U+05D4", "Ros",  "gone"},
        {"glyphs", 10, "regular", 0, 0, "U+05D4", "Ros",  "regressed"}}},
    {"LineAdded", kIdentical, kIdentical, kTen20,
        {"--sizes", "10,20", "--text", kLine, "--text", kLine}, 0, 0, {
        {"text",   10, "regular", 2, 1, "U+05B8", "Ros",  "new"},
        {"text",   10, "regular", 1, 1, "U+05B8", "Ros",  "unchanged"}}},
};
// clang-format on

std::string SpotLine(const Spot& s) {
  std::string line = std::string(s.table) + "," + std::to_string(s.size) + "," +
                     s.weight + ",";
  line += s.line == 0
              ? ","
              : std::to_string(s.line) + "," + std::to_string(s.character);
  return line + "," + s.codepoint + "," + s.source + ",";
}

class SheetBaselineTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(SheetBaselineTest, ChangesOfTheSecondRun) {
  const PairCase& c = GetParam();
  SheetFolder first(c.before), second(c.after);
  std::vector<std::string> arguments = c.before_arguments;
  arguments.insert(arguments.end(),
                   {"--csv", "base.csv", "--text-csv", "base-text.csv"});
  ProgramRun run = RunSheet(arguments, first.fonts(), first.windows());
  ASSERT_TRUE(run.exited && run.exit_code == 0) << run.err;

  const fs::path base = first.fonts() / "base.csv";
  const fs::path base_text = first.fonts() / "base-text.csv";
  arguments = c.after_arguments;
  arguments.insert(
      arguments.end(),
      {"--baseline", base.string(), "--text-baseline", base_text.string(),
       "--csv", "now.csv", "--text-csv", "now-text.csv", "--changes-csv",
       "changes.csv", "--fail-on-regression"});
  if (c.tolerance != 0) {
    char tolerance[32];
    std::snprintf(tolerance, sizeof(tolerance), "%g", c.tolerance);
    arguments.insert(arguments.end(), {"--tolerance", tolerance});
  }
  run = RunSheet(arguments, second.fonts(), second.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, c.code) << run.err;

  Expected glyphs, text;
  ExpectChanges("glyphs", Rows(base), Rows(second.fonts() / "now.csv"),
                c.tolerance, &glyphs);
  ExpectChanges("text", Rows(base_text), Rows(second.fonts() / "now-text.csv"),
                c.tolerance, &text);
  std::vector<std::string> expected = {
      "table,size,weight,line,char,codepoint,source,change,status_before,"
      "status_after,diff_sum_before,diff_sum_after,offset_before,"
      "offset_after"};
  expected.insert(expected.end(), glyphs.lines.begin(), glyphs.lines.end());
  expected.insert(expected.end(), text.lines.begin(), text.lines.end());
  const std::vector<std::string> written =
      Lines(ReadFile(second.fonts() / "changes.csv"));
  EXPECT_EQ(written, expected);

  // The rows the fixtures were made to change.
  for (const Spot& s : c.spots) {
    const std::string start = SpotLine(s);
    std::string found = "unchanged";
    for (const std::string& line : written)
      if (line.compare(0, start.size(), start) == 0)
        found = line.substr(start.size(),
                            line.find(',', start.size()) - start.size());
    EXPECT_EQ(found, s.change) << start;
  }

  // A regression fails the gate, and nothing else does.
  EXPECT_EQ(glyphs.counts["regressed"] + text.counts["regressed"] > 0,
            c.code == 1);
  const std::vector<std::string> out = Lines(run.out);
  EXPECT_NE(std::find(out.begin(), out.end(),
                      CountsLine("glyphs", base.string(), glyphs.counts)),
            out.end())
      << run.out;
  EXPECT_NE(std::find(out.begin(), out.end(),
                      CountsLine("text", base_text.string(), text.counts)),
            out.end())
      << run.out;
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetBaselineTest,
                         ::testing::ValuesIn(kPairCases),
                         [](const ::testing::TestParamInfo<PairCase>& i) {
                           return std::string(i.param.name);
                         });

// A table kept with CR LF line ends is the same table.
TEST(SheetBaseline, CrLfLineEndsAreTheSameTable) {
  SheetFolder folder(kVariants);
  ProgramRun run = RunSheet({"--sizes", "10", "--text", kLine, "--csv",
                             "base.csv", "--text-csv", "base-text.csv"},
                            folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited && run.exit_code == 0) << run.err;
  for (const char* name : {"base.csv", "base-text.csv"}) {
    std::string text;
    for (const std::string& line : Lines(ReadFile(folder.fonts() / name)))
      text += line + "\r\n";
    std::ofstream(folder.fonts() / name, std::ios::binary) << text;
  }
  run = RunSheet({"--sizes", "10", "--text", kLine, "--baseline", "base.csv",
                  "--text-baseline", "base-text.csv", "--changes-csv",
                  "changes.csv", "--fail-on-regression"},
                 folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Lines(ReadFile(folder.fonts() / "changes.csv")).size(), 1u);
}

// ---- Baselines refused

// A good table of each kind made by a run at 10 px, regular, on one line,
// against Win (or `reference`); then changed by `change`. Line 2 is the
// first row, Win's; line 3 Ros's.
struct RefusedCase {
  const char* name;
  const char* table;  // "glyphs" or "text": which baseline option
  const char* reference;
  void (*change)(std::vector<std::string>* lines);
  int code;
  int line;  // named in the message; 0 for a file that cannot be read
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Field `index` of line `line` (from 1) set to `value`.
template <int Line, int Index>
void SetField(std::vector<std::string>* lines, const char* value) {
  std::string& text = (*lines)[Line - 1];
  size_t start = 0;
  for (int i = 0; i < Index; i++) start = text.find(',', start) + 1;
  size_t end = text.find(',', start);
  text.replace(
      start, end == std::string::npos ? std::string::npos : end - start, value);
}

// clang-format off
const RefusedCase kRefusedCases[] = {
    // name                     table     reference change                                                                    code line
    {"GlyphHeaderOfText",       "glyphs", "Win", [](auto* l) { (*l)[0] = "size,weight,line,char,codepoint,source,glyph,x,y,advance,dx,dy,status"; }, 65, 1},
    {"GlyphHeaderWithExtra",    "glyphs", "Win", [](auto* l) { (*l)[0] += ",note"; },                                       65, 1},
    {"GlyphEmptyFile",          "glyphs", "Win", [](auto* l) { l->clear(); },                                               65, 1},
    {"GlyphShortRow",           "glyphs", "Win", [](auto* l) { (*l)[2].resize((*l)[2].rfind(',')); },                       65, 3},
    {"GlyphLongRow",            "glyphs", "Win", [](auto* l) { (*l)[4] += ",1"; },                                          65, 5},
    {"GlyphEmptyLine",          "glyphs", "Win", [](auto* l) { (*l)[6] = ""; },                                             65, 7},
    {"GlyphSizeNotANumber",     "glyphs", "Win", [](auto* l) { SetField<3, 0>(l, "ten"); },                                 65, 3},
    {"GlyphSizeOutOfRange",     "glyphs", "Win", [](auto* l) { SetField<3, 0>(l, "300"); },                                 65, 3},
    {"GlyphUnknownWeight",      "glyphs", "Win", [](auto* l) { SetField<4, 1>(l, "light"); },                               65, 4},
    {"GlyphBadCodepoint",       "glyphs", "Win", [](auto* l) { SetField<3, 2>(l, "05D0"); },                                65, 3},
    {"GlyphBadSourceName",      "glyphs", "Win", [](auto* l) { SetField<3, 3>(l, "Ma c"); },                                65, 3},
    {"GlyphBadAdvance",         "glyphs", "Win", [](auto* l) { SetField<3, 5>(l, "6px"); },                                 65, 3},
    {"GlyphUnknownStatus",      "glyphs", "Win", [](auto* l) { SetField<4, 11>(l, "moved"); },                              65, 4},
    {"GlyphBadDiffSum",         "glyphs", "Win", [](auto* l) { SetField<3, 13>(l, "many"); },                               65, 3},
    {"GlyphNegativeDiffSum",    "glyphs", "Win", [](auto* l) { SetField<3, 13>(l, "-1.000"); },                             65, 3},
    {"GlyphRowOfAnotherReference", "glyphs", "Win", [](auto* l) { SetField<3, 11>(l, "reference"); },                       65, 3},
    {"GlyphReferenceMeasured",  "glyphs", "Win", [](auto* l) { SetField<2, 11>(l, "same"); },                               65, 2},
    {"GlyphMadeAgainstRos",     "glyphs", "Ros", [](auto*) {},                                                              65, 2},
    {"GlyphKeyAgain",           "glyphs", "Win", [](auto* l) { (*l)[4] = (*l)[2]; SetField<5, 13>(l, "9.000"); },          65, 5},
    {"TextHeaderOfGlyphs",      "text",   "Win", [](auto* l) { (*l)[0] = "size,weight,codepoint,source,glyph,advance,left,top,width,rows,ink,status,diff_pixels,diff_sum,iou"; }, 65, 1},
    {"TextShortRow",            "text",   "Win", [](auto* l) { (*l)[3].resize((*l)[3].rfind(',')); },                       65, 4},
    {"TextBadLine",             "text",   "Win", [](auto* l) { SetField<3, 2>(l, "0"); },                                   65, 3},
    {"TextBadChar",             "text",   "Win", [](auto* l) { SetField<3, 3>(l, "x"); },                                   65, 3},
    {"TextBadDx",               "text",   "Win", [](auto* l) { SetField<6, 10>(l, "one"); },                                65, 6},
    {"TextUnknownStatus",       "text",   "Win", [](auto* l) { SetField<3, 14>(l, "shifted"); },                            65, 3},
    {"TextRowOfAnotherReference", "text", "Win", [](auto* l) { SetField<4, 14>(l, "reference"); },                          65, 4},
    {"TextMadeAgainstRos",      "text",   "Ros", [](auto*) {},                                                              65, 2},
    {"GlyphFileMissing",        "glyphs", "Win", nullptr,                                                                   66, 0},
    {"TextFileMissing",         "text",   "Win", nullptr,                                                                   66, 0},
};
// clang-format on

class SheetBaselineRefusedTest : public ::testing::TestWithParam<RefusedCase> {
};

TEST_P(SheetBaselineRefusedTest, NamesTheLineAndWritesNothing) {
  const RefusedCase& c = GetParam();
  SheetFolder folder(kIdentical);
  const fs::path made = folder.root() / "made";
  fs::create_directory(made);
  const std::string glyphs =
      c.table == std::string("glyphs") ? "t.csv" : "g.csv";
  const std::string text = c.table == std::string("text") ? "t.csv" : "x.csv";
  ProgramRun run =
      RunSheet({"--sizes", "10", "--weight", "regular", "--text", kLine,
                "--reference", c.reference, "--csv", (made / glyphs).string(),
                "--text-csv", (made / text).string()},
               folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited && run.exit_code == 0) << run.err;
  const fs::path baseline = made / "t.csv";
  if (c.change != nullptr) {
    std::vector<std::string> lines = Lines(ReadFile(baseline));
    c.change(&lines);
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    std::ofstream(baseline, std::ios::binary) << joined;
  } else {
    fs::remove(baseline);
  }
  const std::string option =
      c.table == std::string("glyphs") ? "--baseline" : "--text-baseline";
  const fs::path other =
      made / (c.table == std::string("glyphs") ? "x.csv" : "g.csv");
  fs::remove(other);
  auto entries = [&] {
    std::set<fs::path> names;
    for (const auto& e : fs::directory_iterator(folder.fonts()))
      names.insert(e.path());
    return names;
  };
  const auto before = entries();
  run = RunSheet({"--sizes", "10", "--weight", "regular", "--text", kLine,
                  option, baseline.string(), "--csv", "out.csv", "--text-csv",
                  "out-text.csv", "--changes-csv", "changes.csv", "--out",
                  "out.png", "--fail-on-regression"},
                 folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, c.code) << run.err;
  EXPECT_TRUE(IsOneLine(run.err)) << "\"" << run.err << "\"";
  const std::string start =
      c.line != 0 ? "glyphmere-sheet: " + baseline.string() + ":" +
                        std::to_string(c.line) + ": "
                  : "glyphmere-sheet: cannot read " + baseline.string() + ": ";
  EXPECT_EQ(run.err.compare(0, start.size(), start), 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetBaselineRefusedTest,
                         ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& i) {
                           return std::string(i.param.name);
                         });

// The options that go with a baseline, refused as bad arguments; "base.csv"
// and "text.csv" are good tables in the current folder.
struct OptionCase {
  const char* name;
  std::vector<std::string> arguments;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const OptionCase kOptionCases[] = {
    {"BaselineIsTheCsv",          {"--baseline", "base.csv", "--csv", "base.csv"}},
    {"BaselineIsTheTextCsv",      {"--baseline", "base.csv", "--text-csv", "./base.csv"}},
    {"TextBaselineIsTheChanges",  {"--text-baseline", "text.csv", "--changes-csv", "text.csv"}},
    {"BaselineIsThePicture",      {"--baseline", "base.csv", "--out", "base.csv"}},
    {"ChangesIsTheCsv",           {"--baseline", "base.csv", "--changes-csv", "t.csv", "--csv", "t.csv"}},
    {"ChangesIsThePicture",       {"--baseline", "base.csv", "--changes-csv", "glyphmere-sheet.png"}},
    {"ChangesWithoutBaseline",    {"--changes-csv", "changes.csv"}},
    {"GateWithoutBaseline",       {"--fail-on-regression"}},
    {"GateGivenAValue",           {"--baseline", "base.csv", "--fail-on-regression=yes"}},
    {"ToleranceWithoutBaseline",  {"--tolerance", "1"}},
    {"ToleranceOnlyForText",      {"--text-baseline", "text.csv", "--tolerance", "1"}},
    {"ToleranceNegative",         {"--baseline", "base.csv", "--tolerance", "-1"}},
    {"ToleranceNotANumber",       {"--baseline", "base.csv", "--tolerance", "some"}},
    {"BaselineWithoutValue",      {"--baseline"}},
};
// clang-format on

class SheetBaselineOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(SheetBaselineOptionTest, BadArguments) {
  const OptionCase& c = GetParam();
  SheetFolder folder(kIdentical);
  ProgramRun run = RunSheet({"--sizes", "10", "--text", kLine, "--csv",
                             "base.csv", "--text-csv", "text.csv"},
                            folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited && run.exit_code == 0) << run.err;
  fs::remove(folder.fonts() / "glyphmere-sheet.png");
  const std::string base = ReadFile(folder.fonts() / "base.csv");
  std::vector<std::string> arguments = {"--sizes", "10", "--text", kLine};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  run = RunSheet(arguments, folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, 64) << run.err;
  EXPECT_TRUE(IsOneLine(run.err)) << "\"" << run.err << "\"";
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(folder.fonts() / "base.csv"), base);
  for (const char* name : {"glyphmere-sheet.png", "changes.csv", "t.csv"})
    EXPECT_FALSE(fs::exists(folder.fonts() / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetBaselineOptionTest,
                         ::testing::ValuesIn(kOptionCases),
                         [](const ::testing::TestParamInfo<OptionCase>& i) {
                           return std::string(i.param.name);
                         });

// The strings of the JSON array `"name":[...]` that follows `after` in
// `text` (the report's data.js); the array's strings hold no quotes.
std::vector<std::string> JsonStrings(const std::string& text,
                                     const std::string& after,
                                     const std::string& name) {
  std::vector<std::string> strings;
  size_t at = text.find(after);
  if (at == std::string::npos) return strings;
  at = text.find("\"" + name + "\":[", at);
  if (at == std::string::npos) return strings;
  size_t end = text.find(']', at);
  for (size_t q = text.find('"', text.find('[', at)); q < end;
       q = text.find('"', q + 1)) {
    size_t close = text.find('"', q + 1);
    strings.push_back(text.substr(q + 1, close - q - 1));
    q = close;
  }
  return strings;
}

// The report badges each row with its change: the page's data holds, in
// the table's order, "new" for a row whose key the baseline lacks and
// "unchanged" for the rest (identical fonts), and names each baseline row
// gone by its key.
TEST(SheetBaselineReport, EveryRowCarriesItsChange) {
  SheetFolder folder(kIdentical);
  const fs::path made = folder.root() / "made";
  fs::create_directory(made);
  ProgramRun run =
      RunSheet({"--sizes", "10,12", "--weight", "regular", "--only", "glyphs",
                "--csv", (made / "base.csv").string()},
               folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited && run.exit_code == 0) << run.err;
  // The baseline: size 12's rows, less its first two; size 10's rows go.
  std::vector<std::string> lines = Lines(ReadFile(made / "base.csv"));
  std::vector<std::string> kept = {lines[0]};
  std::set<std::string> kept_keys;
  std::vector<std::string> gone;
  auto key = [](const std::string& line) {
    std::vector<std::string> f;
    std::string field;
    for (char c : line + ",") {
      if (c == ',') {
        f.push_back(field);
        field.clear();
      } else {
        field += c;
      }
    }
    return f[0] + "," + f[1] + "," + f[2] + "," + f[3];
  };
  int dropped = 0;
  for (size_t i = 1; i < lines.size(); i++) {
    if (lines[i].empty()) continue;
    if (lines[i].rfind("10,", 0) == 0) {
      gone.push_back(key(lines[i]));
      kept.push_back(lines[i]);
    } else if (dropped < 2) {
      dropped++;
    } else {
      kept_keys.insert(key(lines[i]));
      kept.push_back(lines[i]);
    }
  }
  std::string joined;
  for (const std::string& line : kept) joined += line + "\n";
  std::ofstream(made / "base.csv", std::ios::binary) << joined;

  run = RunSheet(
      {"--sizes", "12", "--weight", "regular", "--only", "report", "--html",
       (made / "report").string(), "--csv", (made / "now.csv").string(),
       "--baseline", (made / "base.csv").string()},
      folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited && run.exit_code == 0) << run.err;
  const std::string data = ReadFile(made / "report" / "data.js");
  std::vector<std::string> expected;
  std::vector<std::string> now = Lines(ReadFile(made / "now.csv"));
  for (size_t i = 1; i < now.size(); i++)
    if (!now[i].empty())
      expected.push_back(kept_keys.count(key(now[i])) ? "unchanged" : "new");
  ASSERT_EQ(std::count(expected.begin(), expected.end(), "new"), 2);
  EXPECT_EQ(JsonStrings(data, "\"changes\":", "glyphs"), expected);
  EXPECT_EQ(JsonStrings(data, "\"changes\":", "glyphs_gone"), gone);
}

}  // namespace
}  // namespace glyphmere_test
