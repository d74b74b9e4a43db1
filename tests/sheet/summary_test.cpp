// The summary on standard output: for each weight, size and source other
// than the reference, its counts of each status and the three characters
// with the largest diff_sum, counted here from FreeType and the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "reference.h"
#include "sheet_run.h"

namespace glyphmere_test {
namespace {

std::vector<std::string> Tokens(const std::string& line) {
  std::string spaced;
  for (char c : line) spaced += (c == ':' || c == '=' || c == ',') ? ' ' : c;
  std::istringstream in(spaced);
  std::vector<std::string> tokens;
  for (std::string token; in >> token;) tokens.push_back(token);
  return tokens;
}

// The line naming this weight, size and source: the weight's word, the size
// as a number or "<size>px", and the source as the first source named.
const std::string* FindLine(const std::vector<std::string>& lines,
                            const std::string& weight, int size,
                            const std::string& source) {
  const std::string number = std::to_string(size);
  for (const std::string& line : lines) {
    const auto tokens = Tokens(line);
    auto has = [&](const std::string& word) {
      return std::find(tokens.begin(), tokens.end(), word) != tokens.end();
    };
    std::string first_source;
    for (const std::string& token : tokens)
      if (first_source.empty() && SourceIndex(token) >= 0) first_source = token;
    if (has(weight) && (has(number) || has(number + "px")) &&
        first_source == source)
      return &line;
  }
  return nullptr;
}

// The count given with a status's word: "same 51", "same: 51" or "51 same".
std::string CountOf(const std::string& line, const std::string& status) {
  const auto tokens = Tokens(line);
  auto number = [](const std::string& t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
  };
  for (size_t i = 0; i < tokens.size(); i++) {
    if (tokens[i] != status) continue;
    if (i + 1 < tokens.size() && number(tokens[i + 1])) return tokens[i + 1];
    if (i > 0 && number(tokens[i - 1])) return tokens[i - 1];
  }
  return "(none)";
}

struct SummaryCase {
  const char* name;
  const char* set;
  const char* reference;
  std::vector<int> sizes;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const SummaryCase kSummaryCases[] = {
    // name              set             reference  sizes
    {"Variants",         "Variants",     "Win",     {8, 10, 20}},
    {"VariantsAgainstRos","Variants",    "Ros",     {10, 12}},
    {"FailedAndStrike",  "FailedStrike", "Win",     {10, 12}},
};
// clang-format on

class SheetSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SheetSummaryTest, CountsAndLargestDifferences) {
  const SummaryCase& c = GetParam();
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
  std::vector<std::string> lines;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);

  for (int size : c.sizes) {
    for (int weight : {0, 1}) {
      for (int source = 0; source < 3; source++) {
        if (source == reference) continue;
        std::map<std::string, int> counts;
        std::vector<std::pair<double, std::string>> sums;
        for (const ExpectedRow& row : expected) {
          if (row.fields[0] != std::to_string(size) ||
              row.fields[1] != kWeights[weight] ||
              row.fields[3] != kSources[source])
            continue;
          counts[row.fields[11]]++;
          if (!row.fields[13].empty())
            sums.push_back({row.diff_sum, row.fields[2]});
        }
        const std::string* line =
            FindLine(lines, kWeights[weight], size, kSources[source]);
        ASSERT_NE(line, nullptr)
            << "no summary line for " << kWeights[weight] << " " << size << " "
            << kSources[source] << " in:\n"
            << run.out;
        for (const char* status :
             {"same", "shifted", "differs", "missing", "failed"})
          EXPECT_EQ(CountOf(*line, status), std::to_string(counts[status]))
              << status << " in \"" << *line << "\"";
        // The largest three; where a tie reaches past the third, only the
        // characters above the tie are certain.
        std::stable_sort(
            sums.begin(), sums.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
        const double fourth = sums.size() > 3 ? sums[3].first : -1;
        for (size_t i = 0; i < 3 && i < sums.size(); i++) {
          if (sums[i].first > fourth) {
            EXPECT_NE(line->find(sums[i].second), std::string::npos)
                << sums[i].second << " (diff_sum " << sums[i].first
                << ") not in \"" << *line << "\"";
          }
        }
      }
    }
  }
}

// The summary's last lines, one per weight: the sources other than the
// reference, closest first by the mean diff_sum of their glyphs that have
// one over every size (then the glyphs not same, then list order), each
// with that mean, its largest diff_sum and its glyphs not same; worked out
// from FreeType's table.
TEST_P(SheetSummaryTest, EndsWithTheClosestSourcePerWeight) {
  const SummaryCase& c = GetParam();
  const FontSet& set = FindFontSet(c.set);
  const int reference = SourceIndex(c.reference);
  SheetFolder folder(set.fixtures);
  Renderer renderer;
  const auto expected =
      ExpectedTable(renderer, folder.paths(), c.sizes, {0, 1}, reference);
  std::string sizes;
  for (int size : c.sizes)
    sizes += (sizes.empty() ? "" : ",") + std::to_string(size);
  const ProgramRun run = RunSheet(
      {"--sizes", sizes, "--reference", c.reference, "--only", "glyphs"},
      folder.fonts(), folder.windows());
  ASSERT_TRUE(run.exited) << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> lines;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 2u);
  for (int weight : {0, 1}) {
    struct Figures {
      int source;
      double sum = 0, largest = 0;
      int with = 0, not_same = 0;
      double Mean() const { return with ? sum / with : 0; }
    };
    std::vector<Figures> ranked;
    for (int source = 0; source < 3; source++) {
      if (source == reference) continue;
      Figures f{source};
      for (const ExpectedRow& row : expected) {
        if (row.fields[1] != kWeights[weight] ||
            row.fields[3] != kSources[source])
          continue;
        if (row.fields[11] != "same") f.not_same++;
        if (row.fields[13].empty()) continue;
        f.with++;
        f.sum += row.diff_sum;
        f.largest = std::max(f.largest, row.diff_sum);
      }
      ranked.push_back(f);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Figures& a, const Figures& b) {
                       if (a.Mean() != b.Mean()) return a.Mean() < b.Mean();
                       return a.not_same < b.not_same;
                     });
    std::string want = std::string("closest to ") + c.reference + ", " +
                       kWeights[weight] + ":";
    for (size_t i = 0; i < ranked.size(); i++) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "%s %s (mean diff_sum %.2f, largest %.3f, not same %d)",
                    i ? ", then" : "", kSources[ranked[i].source],
                    ranked[i].Mean(), ranked[i].largest, ranked[i].not_same);
      want += text;
    }
    EXPECT_EQ(lines[lines.size() - 2 + weight], want) << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetSummaryTest,
                         ::testing::ValuesIn(kSummaryCases),
                         [](const ::testing::TestParamInfo<SummaryCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
}  // namespace glyphmere_test
