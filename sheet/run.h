// One run of the sheet from parsed options to the written files: start-up,
// the two passes over the glyphs, the text's pass over the lines, the
// pictures, the tables, the summary and the exit code.
#ifndef GLYPHMERE_SHEET_RUN_H
#define GLYPHMERE_SHEET_RUN_H

#include "sheet/cli/options.h"

namespace sheet {

// Wall time of the run's parts, in seconds.
struct Timings {
  double start = 0;    // FreeType, faces, workers
  double render = 0;   // both passes' rendering and measuring
  double compose = 0;  // cells, overlays, text
  double png = 0;      // encoding and writing the picture
  double text = 0;     // shaping, rendering and measuring the lines
  double report = 0;   // the report's pictures, images and data
  double total = 0;
  int width = 0;  // the picture
  int height = 0;
};

// Makes the sheet; returns the exit code. `timings` may be null. With
// `quiet`, no summary on standard output.
int MakeSheet(const Options& options, Timings* timings, bool quiet = false);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_RUN_H
