// The metrics table: one line per size, weight, character and source, with
// the fixed header the gate scripts read.
#ifndef GLYPHMERE_SHEET_CSV_H
#define GLYPHMERE_SHEET_CSV_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sheet/glyphs/measure.h"

namespace sheet {

extern const char kCsvHeader[];

// One line of the table, without the line end.
std::string CsvLine(int size, int weight, char16_t ch,
                    const std::string& source, const Measured& m);

// The whole table, its header first, in the results' order; false on a
// write error.
bool WriteTable(std::FILE* file, const Results& results,
                const std::vector<int>& sizes, const std::vector<int>& weights,
                const std::u16string& characters);

class Product;  // sheet/product.h
// The glyph table as an output of the run, written to `path`.
std::unique_ptr<Product> MakeGlyphTable(const std::string& path);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_CSV_H
