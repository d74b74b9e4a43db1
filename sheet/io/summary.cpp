// The summary on standard output: one line per weight, size and source
// other than the reference, with the status counts and the three largest
// diff_sum figures (ties in list order); then a line for each glyph left
// undrawn as oversized.
#include "sheet/io/summary.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "sheet/baseline/baseline.h"
#include "sheet/cli/options.h"
#include "sheet/io/row_key.h"
#include "sheet/product.h"

namespace sheet {

// Turns the measured results into printed lines and into pass or fail answers for the gates. The
// printers and gates walk the same grids and set each other source against the reference, reading
// its figures by group, band, character or line, and source. RankSources reduces a weight to one
// sorted record per source, which ClosestLine puts into words and PrintClosest prints band by
// band. The Summary product keeps the run handed to its Write and prints from its Commit, so Write
// has to come first.
void PrintSummary(std::FILE* stream, const std::string& mode,
                  const Results& results, const std::vector<int>& sizes,
                  const std::vector<int>& weights,
                  const std::u16string& characters, int reference) {
  std::fprintf(stream, "rendering: %s\n", mode.c_str());
  // The order here is the order of the printed columns: counts[k] belongs to kinds[k]. Oversized
  // glyphs have no column, so a line's counts can add up to less than the number of characters;
  // they are listed after the table instead.
  const Status kinds[] = {Status::kSame, Status::kShifted, Status::kDiffers,
                          Status::kMissing, Status::kFailed};
  for (int b = 0; b < results.grid.bands; b++) {
    for (int g = 0; g < results.grid.groups; g++) {
      for (int s = 0; s < results.grid.sources; s++) {
        if (s == reference) continue;
        int counts[5] = {};
        std::vector<int> order;
        for (int c = 0; c < results.grid.characters; c++) {
          const Measured& m = results.At(g, b, c, s);
          for (int k = 0; k < 5; k++)
            if (m.status == kinds[k]) counts[k]++;
          // Only characters with a measured difference compete for the largest figures; a glyph
          // without one still has its status counted above.
          if (m.has_difference) order.push_back(c);
        }
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
          return results.At(g, b, x, s).difference.sum >
                 results.At(g, b, y, s).difference.sum;
        });
        std::fprintf(stream,
                     "%-7s %3d px  %-4s vs %-4s  same %2d  shifted %2d  "
                     "differs %2d  missing %2d  failed %2d  largest:",
                     kWeightNames[weights[b]], sizes[g],
                     results.names[s].c_str(), results.names[reference].c_str(),
                     counts[0], counts[1], counts[2], counts[3], counts[4]);
        // Fewer than three measured characters print fewer figures, and with none the line ends at
        // "largest:".
        for (size_t i = 0; i < order.size() && i < 3; i++)
          std::fprintf(stream, " U+%04X %.3f",
                       static_cast<unsigned>(characters[order[i]]),
                       results.At(g, b, order[i], s).DiffSum());
        std::fputc('\n', stream);
      }
    }
  }
  // Glyphs past the bound, of every source, named one a line: each is a
  // damaged font's, and none of them is drawn.
  for (int b = 0; b < results.grid.bands; b++)
    for (int g = 0; g < results.grid.groups; g++)
      for (int c = 0; c < results.grid.characters; c++)
        for (int s = 0; s < results.grid.sources; s++) {
          const Measured& m = results.At(g, b, c, s);
          if (m.status != Status::kOversized) continue;
          const Extents& e = m.extents;
          std::fprintf(stream,
                       "%-7s %3d px  %-4s U+%04X oversized, not drawn: glyph "
                       "%u is %d x %d px with an advance of %d px\n",
                       kWeightNames[weights[b]], sizes[g],
                       results.names[s].c_str(),
                       static_cast<unsigned>(characters[c]), e.glyph, e.width,
                       e.rows, e.advance);
        }
}

// The rows are walked flat, and the grid's key tells which source each belongs to. The status test
// comes first because a glyph that was not drawn may have no difference to hold against the
// threshold. The comparison is strict: with a threshold of 2.5, a diff_sum of exactly 2.5 passes.
// A shifted or differing status does not fail the gate by itself.
bool GateFails(const Results& results, int reference, double threshold) {
  for (size_t i = 0; i < results.rows.size(); i++) {
    if (results.grid.Key(i).source == reference) continue;
    const Measured& m = results.rows[i];
    if (m.status == Status::kMissing || m.status == Status::kFailed ||
        m.status == Status::kOversized)
      return true;
    if (m.has_difference && m.DiffSum() > threshold) return true;
  }
  return false;
}

void PrintTextSummary(std::FILE* stream, const TextResults& results,
                      const std::vector<int>& sizes,
                      const std::vector<int>& weights, int reference) {
  const TextGrid& grid = results.grid;
  for (int b = 0; b < grid.bands; b++)
    for (int g = 0; g < grid.groups; g++)
      for (int s = 0; s < grid.sources; s++) {
        if (s == reference) continue;
        int moved = 0, composed = 0, advances = 0, widths = 0;
        // Starts below zero so that a moved mark whose change is 0 still becomes the largest and
        // gets its place printed; -1 at the end means no figure to show.
        int64_t largest = -1;
        int largest_line = 0;
        size_t largest_char = 0;
        for (int l = 0; l < grid.lines; l++) {
          const ShapedLine& line = results.At(g, b, l, s);
          const ShapedLine& r = results.At(g, b, l, reference);
          // The widths are compared after rounding, so a difference that RoundPixels takes away
          // does not count the line.
          if (RoundPixels(line.width) != RoundPixels(r.width)) widths++;
          for (size_t c = 0; c < line.characters.size(); c++) {
            const CharacterRow& row = line.characters[c];
            if (row.status == TextStatus::kComposed) composed++;
            if (row.status == TextStatus::kAdvance) advances++;
            if (row.status != TextStatus::kMoved) continue;
            moved++;
            // The reference's row is taken at the same index, so both lines must hold the same
            // characters in the same order.
            int64_t change =
                MarkChangeOf(line, row, r, r.characters[c]).largest;
            if (change > largest) {
              largest = change;
              // The printed line counts from 1, as in the text table's keys, while the character
              // index stays as it is, from 0.
              largest_line = l + 1;
              largest_char = c;
            }
          }
        }
        std::fprintf(stream, "%-7s %3d px  %-4s vs %-4s  text: marks moved %d",
                     kWeightNames[weights[b]], sizes[g],
                     results.names[s].c_str(), results.names[reference].c_str(),
                     moved);
        // The change is a whole number of hundredths of a pixel, split without floating point: 205
        // prints as "2.05", the %02 keeping the zero.
        if (largest >= 0)
          std::fprintf(stream, " (largest %lld.%02lld px, line %d char %zu)",
                       static_cast<long long>(largest / 100),
                       static_cast<long long>(largest % 100), largest_line,
                       largest_char);
        std::fprintf(stream,
                     "  composed differently %d  advances differ %d  line "
                     "widths differ %d\n",
                     composed, advances, widths);
      }
}

// Goes through every shaped line but the reference's and stops at the first mark that fails.
// Unlike the summary, it does not ask for the moved status: each mark that is neither missing nor
// failed is measured again with MarkChangeOf.
bool MarksGateFails(const TextResults& results, int reference,
                    double threshold) {
  for (size_t i = 0; i < results.lines.size(); i++) {
    LineKey k = results.grid.Key(i);
    if (k.source == reference) continue;
    const ShapedLine& line = results.lines[i];
    const ShapedLine& r = results.At(k.group, k.band, k.line, reference);
    for (size_t c = 0; c < line.characters.size(); c++) {
      const CharacterRow& row = line.characters[c];
      if (!row.mark) continue;
      // Tested before the measuring, since a mark that is missing or failed fails the gate
      // whatever the threshold.
      if (row.status == TextStatus::kMissing ||
          row.status == TextStatus::kFailed)
        return true;
      int64_t change = MarkChangeOf(line, row, r, r.characters[c]).largest;
      // The threshold is in pixels and the change in hundredths, hence the factor: at 0.5, a
      // change of 50 passes and 51 fails. A negative change is passed over.
      if (change >= 0 && static_cast<double>(change) > threshold * 100)
        return true;
    }
  }
  return false;
}

std::vector<Closeness> RankSources(const Results* results,
                                   const TextResults* text, int band,
                                   int reference, int group) {
  // A pass takes part only when it is given and has rows. Every later step goes by these two
  // flags, so a null pointer is not followed.
  const bool glyphs = results != nullptr && !results->rows.empty();
  const bool lines = text != nullptr && !text->lines.empty();
  std::vector<Closeness> ranked;
  // The glyph pass sets the number of sources when both are there, so the text's grid must list
  // the same sources in the same order. With neither, the count is 0 and the ranking comes back
  // empty.
  const int sources = glyphs  ? results->grid.sources
                      : lines ? text->grid.sources
                              : 0;
  for (int s = 0; s < sources; s++) {
    if (s == reference) continue;
    Closeness c;
    c.source = s;
    double sum = 0;
    if (glyphs)
      for (int g = 0; g < results->grid.groups; g++) {
        if (group >= 0 && g != group) continue;
        for (int ch = 0; ch < results->grid.characters; ch++) {
          const Measured& m = results->At(g, band, ch, s);
          // Counted before the difference is asked for, so a missing or failed glyph adds to this
          // figure though it has no diff_sum to add to the mean.
          if (m.status != Status::kSame) c.not_same++;
          if (!m.has_difference) continue;
          c.glyphs++;
          sum += m.DiffSum();
          c.largest_diff_sum = std::max(c.largest_diff_sum, m.DiffSum());
        }
      }
    // The mean is over the glyphs that have a diff_sum, not over all characters. The test avoids
    // dividing by zero; with the text alone the mean stays 0 for each source, and the order falls
    // to the marks and advances.
    if (c.glyphs > 0) c.mean_diff_sum = sum / c.glyphs;
    if (lines)
      for (int g = 0; g < text->grid.groups; g++) {
        if (group >= 0 && g != group) continue;
        for (int l = 0; l < text->grid.lines; l++)
          for (const CharacterRow& row : text->At(g, band, l, s).characters) {
            if (row.status == TextStatus::kMoved) c.marks_moved++;
            if (row.status == TextStatus::kAdvance) c.advances++;
          }
      }
    ranked.push_back(c);
  }
  // Each figure decides only when the ones before it are equal: means of 2.0 and 2.0 with 5 and 3
  // glyphs not same put the second source first. The largest diff_sum is shown but has no part in
  // the order, and the stable sort leaves full ties in source order.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Closeness& a, const Closeness& b) {
                     if (a.mean_diff_sum != b.mean_diff_sum)
                       return a.mean_diff_sum < b.mean_diff_sum;
                     if (a.not_same != b.not_same)
                       return a.not_same < b.not_same;
                     if (a.marks_moved != b.marks_moved)
                       return a.marks_moved < b.marks_moved;
                     return a.advances < b.advances;
                   });
  return ranked;
}

// Needs at least one pass with rows: without glyphs the names are read from `text`, which must
// then not be null. PrintClosest makes sure of that before it calls.
std::string ClosestLine(const Results* results, const TextResults* text,
                        const std::vector<int>& weights, int band,
                        int reference) {
  const bool glyphs = results != nullptr && !results->rows.empty();
  const bool lines = text != nullptr && !text->lines.empty();
  const std::vector<std::string>& names = glyphs ? results->names : text->names;
  char part[256];
  std::string line = "closest to " + names[reference] + ", " +
                     kWeightNames[weights[band]] + ":";
  // No size group is given, so the figures cover every size of the weight.
  std::vector<Closeness> ranked = RankSources(results, text, band, reference);
  for (size_t i = 0; i < ranked.size(); i++) {
    const Closeness& c = ranked[i];
    line += i == 0 ? " " : ", then ";
    line += names[c.source];
    line += " (";
    if (glyphs) {
      std::snprintf(part, sizeof(part),
                    "mean diff_sum %.2f, largest %.3f, not same %d",
                    c.mean_diff_sum, c.largest_diff_sum, c.not_same);
      line += part;
      if (lines) line += ", ";
    }
    if (lines) {
      std::snprintf(part, sizeof(part), "marks moved %d, advances differ %d",
                    c.marks_moved, c.advances);
      line += part;
    }
    line += ")";
  }
  return line;
}

void PrintClosest(std::FILE* stream, const Results* results,
                  const TextResults* text, const std::vector<int>& weights,
                  int reference) {
  const bool glyphs = results != nullptr && !results->rows.empty();
  const bool lines = text != nullptr && !text->lines.empty();
  // Has to come before the band count and ClosestLine, which both read from `text` when there are
  // no glyphs.
  if (!glyphs && !lines) return;
  const int bands = glyphs ? results->grid.bands : text->grid.bands;
  for (int b = 0; b < bands; b++)
    std::fprintf(stream, "%s\n",
                 ClosestLine(results, text, weights, b, reference).c_str());
}

namespace {

// The summary as the last word of a run: it has no file to open, and its Write prints nothing.
class Summary : public Product {
 public:
  bool Open(std::string*) override { return true; }

  bool Write(RunResults& run, std::string*) override {
    // Only the address is kept, so the run must stay alive and in place until Commit, which then
    // prints what the run holds at that time.
    run_ = &run;
    return true;
  }

  // Printed only once every file is in place: a run that fails says so on
  // standard error alone.
  bool Commit(std::string*) override {
    const RunResults& run = *run_;
    const Options& options = run.options;
    const Results& results = run.glyph_pass.results;
    const TextResults& text = run.text_pass.results;
    PrintSummary(stdout, ModeName(options), results, options.sizes,
                 options.weights, run.characters, options.reference);
    if (run.text)
      PrintTextSummary(stdout, text, options.sizes, options.weights,
                       options.reference);
    PrintChangesSummary(stdout, run.changes);
    // The glyph results are passed even when they are empty, as PrintClosest looks at their rows
    // itself; the text is passed as null when the run had none.
    PrintClosest(stdout, &results, run.text ? &text : nullptr, options.weights,
                 options.reference);
    return true;
  }

 private:
  const RunResults* run_ = nullptr;
};

}  // namespace

std::unique_ptr<Product> MakeSummary() { return std::make_unique<Summary>(); }

}  // namespace sheet
