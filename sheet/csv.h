// The metrics table: one line per size, weight, character and source, with
// the fixed header the gate scripts read.
#ifndef GLYPHMERE_SHEET_CSV_H
#define GLYPHMERE_SHEET_CSV_H

#include <string>

#include "sheet/measure.h"

namespace sheet {

extern const char kCsvHeader[];

// One line of the table, without the line end.
std::string CsvLine(int size, int weight, char16_t ch, int source,
                    const Measured& m);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_CSV_H
