// The changes table (--changes-csv): a row per row of this run or of a
// baseline that is not unchanged, the glyphs' first, each with its
// statuses and figures before and after.
#include <cstdio>
#include <memory>
#include <string>

#include "sheet/baseline/baseline.h"
#include "sheet/io/row_key.h"
#include "sheet/product.h"

namespace sheet {

const char kChangesCsvHeader[] =
    "table,size,weight,line,char,codepoint,source,change,status_before,"
    "status_after,diff_sum_before,diff_sum_after,offset_before,offset_after";

namespace {

std::string Thousandths(const GlyphRow* row) {
  if (row == nullptr || !row->has_diff_sum) return "";
  char text[32];
  std::snprintf(text, sizeof(text), "%lld.%03lld",
                static_cast<long long>(row->diff_sum / 1000),
                static_cast<long long>(row->diff_sum % 1000));
  return text;
}

// A mark's distance from the reference's as the rows were compared, in
// pixels with two decimals as every distance in pixels is written: by the
// ink when both rows have it (a row alone: when it has it), else by the
// offsets as drawn, whole pixels.
bool ByInk(const TextRow* a, const TextRow* b) {
  return (a == nullptr || a->ink_from_reference >= 0) &&
         (b == nullptr || b->ink_from_reference >= 0);
}

std::string Offset(const TextRow* row, bool ink) {
  if (row == nullptr) return "";
  if (ink) {
    char text[32];
    std::snprintf(text, sizeof(text), "%lld.%02lld",
                  static_cast<long long>(row->ink_from_reference / 100),
                  static_cast<long long>(row->ink_from_reference % 100));
    return text;
  }
  if (row->from_reference < 0) return "";
  return std::to_string(row->from_reference) + ".00";
}

template <typename Row>
const Row* Before(const TableChanges<Row>& t, const RowChange& c) {
  return c.before >= 0 ? &t.baseline[c.before] : nullptr;
}
template <typename Row>
const Row* After(const TableChanges<Row>& t, const RowChange& c) {
  return c.after >= 0 ? &t.now[c.after] : nullptr;
}

template <typename Row, typename Line>
void ChangedLines(std::FILE* file, const TableChanges<Row>& table, Line line) {
  if (!table.compared) return;
  for (const RowChange& c : table.rows)
    if (c.change != Change::kUnchanged)
      std::fprintf(file, "%s\n", line(c).c_str());
  for (const RowChange& c : table.gone)
    std::fprintf(file, "%s\n", line(c).c_str());
}

}  // namespace

bool WriteChangesTable(std::FILE* file, const Changes& changes) {
  std::fprintf(file, "%s\n", kChangesCsvHeader);
  ChangedLines(file, changes.glyphs, [&](const RowChange& c) {
    const GlyphRow* a = Before(changes.glyphs, c);
    const GlyphRow* b = After(changes.glyphs, c);
    const GlyphRow& key = b != nullptr ? *b : *a;
    return ChangesRowKey("glyphs", key.size, key.weight, "", "", key.codepoint,
                         key.source) +
           "," + ChangeName(c.change) + "," + (a ? a->status : "") + "," +
           (b ? b->status : "") + "," + Thousandths(a) + "," + Thousandths(b) +
           ",,";
  });
  ChangedLines(file, changes.text, [&](const RowChange& c) {
    const TextRow* a = Before(changes.text, c);
    const TextRow* b = After(changes.text, c);
    const TextRow& key = b != nullptr ? *b : *a;
    return ChangesRowKey("text", key.size, key.weight, std::to_string(key.line),
                         std::to_string(key.character), key.codepoint,
                         key.source) +
           "," + ChangeName(c.change) + "," + (a ? a->status : "") + "," +
           (b ? b->status : "") + ",,," + Offset(a, ByInk(a, b)) + "," +
           Offset(b, ByInk(a, b));
  });
  return std::ferror(file) == 0;
}

namespace {

class ChangesTable : public FileProduct {
 public:
  using FileProduct::FileProduct;

  bool Write(RunResults& run, std::string* error) override {
    return Close(WriteChangesTable(stream(), run.changes), "", error);
  }
};

}  // namespace

std::unique_ptr<Product> MakeChangesTable(const std::string& path) {
  return std::make_unique<ChangesTable>(path);
}

}  // namespace sheet
