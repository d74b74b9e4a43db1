// A run against the tables of an earlier one: the glyph table (--baseline)
// and the text table (--text-baseline) read back and checked, each row of
// this run matched with the earlier row of the same key, and what became of
// it (unchanged, improved, regressed, new; gone for an earlier row with
// none now), for the summary, the changes table, the gate and the report.
#ifndef GLYPHMERE_SHEET_BASELINE_H
#define GLYPHMERE_SHEET_BASELINE_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sheet/glyphs/measure.h"
#include "sheet/io/input_error.h"
#include "sheet/text/measure.h"

namespace sheet {

enum class Change { kUnchanged, kImproved, kRegressed, kNew, kGone };
constexpr int kChanges = 5;
const char* ChangeName(Change change);

// Where a status stands, best first; -1 for a name the table never holds.
// Glyphs: same (and reference, the reference's own row), shifted, differs,
// missing, oversized, failed. Text: same (and reference), advance, moved,
// composed, missing, failed.
int GlyphStatusRank(const std::string& status);
int TextStatusRank(const std::string& status);

// One row of a glyph table, as written: the key, the status and diff_sum
// in thousandths (the table's three decimals).
struct GlyphRow {
  int size = 0, weight = 0;
  std::string source;  // the source's name
  uint32_t codepoint = 0;
  std::string status;
  bool has_diff_sum = false;
  int64_t diff_sum = 0;
  int file_line = 0;  // 0 for a row of this run
  std::string text;   // the line as written
};

// One row of a text table: the key, the status, the advance, for a mark
// with an offset the 26.6 values its pixels with two decimals stand for (x
// and dx, y and dy: 1/64 px is 0.015625, so the nearest 64th is the one
// written), and for a mark with ink its ink_dx and ink_dy in hundredths.
struct TextRow {
  int size = 0, weight = 0, line = 0, character = 0;
  std::string source;  // the source's name
  uint32_t codepoint = 0;
  std::string status;
  bool has_advance = false;
  int64_t advance = 0;  // 26.6
  bool has_offset = false;
  int64_t x = 0, y = 0, dx = 0, dy = 0;
  bool has_ink = false;  // a table written before the ink has none
  int64_t ink_dx = 0, ink_dy = 0;
  // How far the mark is drawn from where the reference's row of the same
  // size, weight, line and character draws it, the larger of x and y:
  // from_reference by the offsets rounded as drawn (DrawnOffsetOf), whole
  // pixels; ink_from_reference by the ink (MarkChangeOf), hundredths of a
  // pixel. -1 when this row or the reference's has no such figures.
  int64_t from_reference = -1;
  int64_t ink_from_reference = -1;
  int file_line = 0;
  std::string text;
};

// Parse one line of a table (no line end); false with the reason, which
// names the field, in `why`. `old` reads a text table written before the
// ink columns (kOldTextCsvHeader).
bool ParseGlyphRow(const std::string& line, GlyphRow* row, std::string* why);
bool ParseTextRow(const std::string& line, TextRow* row, std::string* why,
                  bool old = false);

// Sets each row's from_reference and ink_from_reference from the rows of
// `reference` in `rows`.
void SetOffsetsFromReference(std::vector<TextRow>* rows,
                             const std::string& reference);

// The statuses of a table written before letters were judged by their own
// advance: a letter's "moved" (which then meant its advance, or its place
// after other letters, differed) becomes "advance" when its advance as
// drawn differs from the reference's row's, else "same".
void ReadOldLetterStatuses(std::vector<TextRow>* rows,
                           const std::string& reference);

// A baseline file read whole. Returns kNone, or what went wrong with a
// one-line message naming the file (and the line) in `error`: kUnreadable
// when the file cannot be read, kInvalid when it is not a table of this
// program of the kind asked for, or holds a row of another reference
// source than `reference` (a name), or a key twice with other values. Rows
// of a source this run does not have are read like any other: they come
// out gone.
InputError ReadGlyphBaseline(const std::string& path,
                             const std::string& reference,
                             std::vector<GlyphRow>* rows, std::string* error);
InputError ReadTextBaseline(const std::string& path,
                            const std::string& reference,
                            std::vector<TextRow>* rows, std::string* error);

// This run's rows, as the tables write them.
std::vector<GlyphRow> GlyphRows(const Results& results,
                                const std::vector<int>& sizes,
                                const std::vector<int>& weights,
                                const std::u16string& characters);
std::vector<TextRow> TextRows(const TextResults& results,
                              const std::vector<int>& sizes,
                              const std::vector<int>& weights, int reference);

// One row against its baseline row of the same key. A status further down
// its order is a regression, further up an improvement; between rows of
// the same status the figures decide: a diff_sum more than `tolerance`
// larger or smaller; a mark by its ink when both rows have it, more than
// half a pixel (kMovedInk) further from the reference's or nearer, else
// (a table written before the ink) by its offsets as drawn, a pixel or
// more. Figures of different statuses are not compared (a missing
// character's diff_sum is that of the font's .notdef glyph), so no row is
// worse in one way and better in another.
Change CompareGlyphRows(const GlyphRow& before, const GlyphRow& after,
                        double tolerance);
Change CompareTextRows(const TextRow& before, const TextRow& after);

// What became of one row. `after` indexes this run's rows (-1 for a gone
// row), `before` the baseline's (-1 for a new one).
struct RowChange {
  Change change = Change::kUnchanged;
  int before = -1;
  int after = -1;
};

// One table compared. `rows` has one entry per row of this run, in the
// table's order: for the glyphs that of Results::rows (rows[i] is
// Results::rows[i]'s), for the text that of the text table (TextAt finds a
// character's). `gone` lists the baseline rows with no row now, in the
// baseline's order.
template <typename Row>
struct TableChanges {
  bool compared = false;  // a baseline was given
  std::string path;       // its name, for the summary
  std::vector<Row> baseline;
  std::vector<Row> now;
  std::vector<RowChange> rows;
  std::vector<RowChange> gone;
  int counts[kChanges] = {};
  bool Regressed() const {
    return counts[static_cast<int>(Change::kRegressed)] > 0;
  }
};

struct Changes {
  TableChanges<GlyphRow> glyphs;
  TableChanges<TextRow> text;
  // The text table's row index of the first source of each line's
  // character 0, by size group, band and line (TextGrid's order without
  // the source); a character's row is first + character * sources +
  // source.
  std::vector<size_t> text_first;
  const RowChange& TextAt(const TextGrid& grid, const LineKey& key,
                          size_t character) const;
};

// Matches this run's rows with the baseline's and counts the changes.
void CompareGlyphTables(double tolerance, TableChanges<GlyphRow>* table);
void CompareTextTables(TableChanges<TextRow>* table);
// Sets text_first for the lines of `results`.
void IndexTextRows(const TextResults& results, Changes* changes);

// The changes table: its header, then a line per row that is not
// unchanged, the glyphs' first; false on a write error.
extern const char kChangesCsvHeader[];
bool WriteChangesTable(std::FILE* file, const Changes& changes);
class Product;  // sheet/product.h
// The changes table as an output of the run, written to `path`
// (sheet/baseline/changes_table.cpp).
std::unique_ptr<Product> MakeChangesTable(const std::string& path);

// A line of the summary per table compared.
void PrintChangesSummary(std::FILE* stream, const Changes& changes);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_BASELINE_H
