// The summary's largest differences: for each weight, size and source, the
// three characters of the largest diff_sum in falling order (ties in list
// order) with their diff_sum, worked out from FreeType. The ranked fixture
// makes the count of differing pixels put them in another order.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "reference.h"
#include "sheet_run.h"

namespace glyphmere_test {
namespace {

struct RankingCase {
  const char* name;
  const char* set;
  const char* reference;
  std::vector<int> sizes;
  // The fixture orders some line's characters differently by diff_pixels.
  bool pixels_disagree;
};

void PrintTo(const RankingCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const RankingCase kRankingCases[] = {
    // name                set         reference sizes     pixels_disagree
    {"Ranked",             "Ranked",   "Win",    {10},     true},
    {"RankedAgainstRos",   "Ranked",   "Ros",    {10},     true},
    // Whole pixels: each pixel that differs differs by 255, one order.
    {"VariantsWholePixels","Variants", "Win",    {10, 20}, false},
    {"VariantsFractions",  "Variants", "Win",    {8, 12},  true},
};
// clang-format on

// "U+05D3 3.000" a character, in the order given.
using Ranking = std::vector<std::string>;

// The characters and figures after "largest" on the line naming this
// weight, size and source first.
Ranking RankingOn(const std::string& out, const std::string& weight, int size,
                  const std::string& source) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    auto at = [&](const std::string& word) {
      return std::find(words.begin(), words.end(), word);
    };
    auto first_source = std::find_if(words.begin(), words.end(), [](auto& w) {
      return SourceIndex(w) >= 0;
    });
    if (at(weight) == words.end() || at(std::to_string(size)) == words.end() ||
        first_source == words.end() || *first_source != source)
      continue;
    Ranking ranking;
    auto largest = std::find_if(words.begin(), words.end(), [](auto& w) {
      return w.rfind("largest", 0) == 0;
    });
    for (auto w = largest; w != words.end(); ++w)
      if (w->rfind("U+", 0) == 0 && w + 1 != words.end())
        ranking.push_back(*w + " " + *(w + 1));
    return ranking;
  }
  return {"(no line)"};
}

// The first three of `rows` by `key`, falling, ties in list order.
template <typename Key>
Ranking FirstThree(std::vector<const ExpectedRow*> rows, Key key) {
  std::stable_sort(rows.begin(), rows.end(),
                   [&](auto* a, auto* b) { return key(*a) > key(*b); });
  Ranking ranking;
  for (size_t i = 0; i < rows.size() && i < 3; i++)
    ranking.push_back(rows[i]->fields[2] + " " + rows[i]->fields[13]);
  return ranking;
}

std::string Text(const Ranking& ranking) {
  std::string text;
  for (const std::string& entry : ranking) text += " " + entry;
  return text;
}

class SheetRankingTest : public ::testing::TestWithParam<RankingCase> {};

TEST_P(SheetRankingTest, LargestByDiffSum) {
  const RankingCase& c = GetParam();
  const FontSet& set = FindFontSet(c.set);
  ASSERT_STREQ(set.name, c.set);
  const int reference = SourceIndex(c.reference);
  SheetFolder folder(set.fixtures);
  Renderer renderer;
  const auto expected =
      ExpectedTable(renderer, folder.paths(), c.sizes, {0, 1}, reference);
  std::string sizes;
  for (int size : c.sizes)
    sizes += (sizes.empty() ? "" : ",") + std::to_string(size);
  const ProgramRun run =
      RunSheet({"--sizes", sizes, "--reference", c.reference}, folder.fonts(),
               folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;

  bool disagree = false;
  for (int size : c.sizes)
    for (int weight : {0, 1})
      for (int source = 0; source < 3; source++) {
        if (source == reference) continue;
        std::vector<const ExpectedRow*> rows;
        for (const ExpectedRow& row : expected)
          if (row.fields[0] == std::to_string(size) &&
              row.fields[1] == kWeights[weight] &&
              row.fields[3] == kSources[source] && !row.fields[13].empty())
            rows.push_back(&row);
        const Ranking by_sum =
            FirstThree(rows, [](const ExpectedRow& r) { return r.diff_sum; });
        const Ranking by_pixels = FirstThree(
            rows, [](const ExpectedRow& r) { return std::stol(r.fields[12]); });
        disagree = disagree || by_sum != by_pixels;
        EXPECT_EQ(
            Text(RankingOn(run.out, kWeights[weight], size, kSources[source])),
            Text(by_sum))
            << kWeights[weight] << " " << size << " " << kSources[source]
            << " in:\n"
            << run.out;
      }
  EXPECT_EQ(disagree, c.pixels_disagree);
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetRankingTest,
                         ::testing::ValuesIn(kRankingCases),
                         [](const ::testing::TestParamInfo<RankingCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
}  // namespace glyphmere_test
