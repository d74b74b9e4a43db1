// One run of the sheet from parsed options to the written files, in
// stages: the inputs, the glyphs' pass, the text's pass, each product in
// turn (sheet/product.h), their files put in place, then the gates.
#ifndef GLYPHMERE_SHEET_RUN_H
#define GLYPHMERE_SHEET_RUN_H

#include "sheet/cli/options.h"
#include "sheet/io/timing.h"

namespace sheet {

// Makes the sheet; returns the exit code. `timings` may be null. With
// `quiet`, no summary on standard output.
int MakeSheet(const Options& options, Timings* timings, bool quiet = false);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_RUN_H
