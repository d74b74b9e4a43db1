// The text table (--text-csv): a row per size, weight, line, character and
// source, with the fixed header the gate scripts read.
#ifndef GLYPHMERE_SHEET_TEXT_TABLE_H
#define GLYPHMERE_SHEET_TEXT_TABLE_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sheet/pool.h"
#include "sheet/text/measure.h"

namespace sheet {

extern const char kTextCsvHeader[];
// The table as written before marks were judged by their ink: without
// ink_dx and ink_dy, and with "moved" for a letter whose advance differs.
// Read as a baseline still.
extern const char kOldTextCsvHeader[];
// The row of `character` of `shaped`, a line of `source`, without the line
// end; `line` counts from 0 here and from 1 in the row.
std::string TextCsvLine(int size, int weight, int line, size_t character,
                        const std::string& source, const ShapedLine& shaped);
// The rows of each line's characters in every source, one string a
// size, weight and line in the table's order; formatted on `pool`'s
// workers when one is given.
std::vector<std::string> TextTableBlocks(const TextResults& results,
                                         const std::vector<int>& sizes,
                                         const std::vector<int>& weights,
                                         WorkerPool* pool = nullptr);
bool WriteTextTable(std::FILE* file, const TextResults& results,
                    const std::vector<int>& sizes,
                    const std::vector<int>& weights);
// The same with the blocks formatted already.
bool WriteTextTable(std::FILE* file, const std::vector<std::string>& blocks);

class Product;  // sheet/product.h
// The text table as an output of the run, written to `path`.
std::unique_ptr<Product> MakeTextTable(const std::string& path);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_TEXT_TABLE_H
