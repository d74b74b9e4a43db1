// What the run found, for people and for the gate: per weight, size and
// source the counts of each status and the three characters that differ
// most, and whether any glyph is over the --fail-over threshold.
#ifndef GLYPHMERE_SHEET_SUMMARY_H
#define GLYPHMERE_SHEET_SUMMARY_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sheet/glyphs/measure.h"
#include "sheet/text/measure.h"

namespace sheet {

// `mode` names the rendering mode on the first line.
void PrintSummary(std::FILE* stream, const std::string& mode,
                  const Results& results, const std::vector<int>& sizes,
                  const std::vector<int>& weights,
                  const std::u16string& characters, int reference);

// True when a glyph of a source other than the reference has a diff_sum
// over `threshold`, or is missing, failed or oversized.
bool GateFails(const Results& results, int reference, double threshold);

// The text's lines: per weight, size and source other than the reference,
// the marks moved (and the largest change of where a mark's ink lands on
// its letter, in pixels with two decimals, with its line and character;
// MarkChangeOf), the characters composed differently, the other
// characters whose own advance differs, and the lines whose width differs.
void PrintTextSummary(std::FILE* stream, const TextResults& results,
                      const std::vector<int>& sizes,
                      const std::vector<int>& weights, int reference);
// True when a mark of a source other than the reference lands more than
// `threshold` pixels (in x or y, its ink on its letter; MarkChangeOf) from
// where the reference's does, or is missing or failed.
bool MarksGateFails(const TextResults& results, int reference,
                    double threshold);

// How close one source is to the reference in one weight, over every size:
// the mean and largest diff_sum of its glyphs that have one, its glyphs not
// same, and with the text its marks moved and the other characters whose
// advance differs.
struct Closeness {
  int source = 0;
  int glyphs = 0;  // with a diff_sum
  double mean_diff_sum = 0, largest_diff_sum = 0;
  int not_same = 0;
  int marks_moved = 0, advances = 0;
};
// The sources other than the reference in weight band `band`, closest
// first: by mean diff_sum, then glyphs not same, marks moved and advances
// that differ, then in list order; `text` null, or `results` without
// glyphs, leave those figures out. Either may be null.
// `group` >= 0 takes that size group alone.
std::vector<Closeness> RankSources(const Results* results,
                                   const TextResults* text, int band,
                                   int reference, int group = -1);
// The line of weight band `band`: "closest to Win, regular: Wine (mean
// diff_sum 14.55, ...), then Ros (...)", without the line end.
std::string ClosestLine(const Results* results, const TextResults* text,
                        const std::vector<int>& weights, int band,
                        int reference);
// One line per weight.
void PrintClosest(std::FILE* stream, const Results* results,
                  const TextResults* text, const std::vector<int>& weights,
                  int reference);

class Product;  // sheet/product.h
// The summary on standard output as an output of the run: printed when
// the run's files are in place.
std::unique_ptr<Product> MakeSummary();

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_SUMMARY_H
