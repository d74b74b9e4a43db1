// What the run found, for people and for the gate: per weight, size and
// source the counts of each status and the three characters that differ
// most, and whether any glyph is over the --fail-over threshold.
#ifndef GLYPHMERE_SHEET_SUMMARY_H
#define GLYPHMERE_SHEET_SUMMARY_H

#include <cstdio>
#include <string>
#include <vector>

#include "sheet/measure.h"
#include "sheet/text.h"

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

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_SUMMARY_H
