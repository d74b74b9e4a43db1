// Lines of the metrics table. A failed glyph has no numbers; a glyph whose
// reference failed has its own numbers but no differences.
#include "sheet/glyphs/table.h"

#include <cstdio>

#include "sheet/io/row_key.h"
#include "sheet/product.h"

namespace sheet {

// The first four columns come from GlyphRowKey; CsvLine adds the other eleven, and each of its
// branches must keep that count, leaving a field empty where it has no value.
const char kCsvHeader[] =
    "size,weight,codepoint,source,glyph,advance,left,top,width,rows,ink,"
    "status,diff_pixels,diff_sum,iou";

std::string CsvLine(int size, int weight, char16_t ch,
                    const std::string& source, const Measured& m) {
  char line[256];
  int n = 0;
  std::string text = GlyphRowKey(size, weight, ch, source) + ",";
  const Extents& e = m.extents;
  if (m.status == Status::kFailed) {
    // The key's comma is already in place, so these are seven empty metrics, the status and three
    // empty differences.
    text += ",,,,,,,failed,,,";
    return text;
  }
  if (m.status == Status::kOversized) {
    // Its index, advance and outline box, which show why; no pixels.
    n = std::snprintf(line, sizeof(line), "%u,%d,%d,%d,%d,%d,,oversized,,,",
                      e.glyph, e.advance, e.left, e.top, e.width, e.rows);
    // snprintf returns the full length even when it cuts the text, so `n` must stay below 256; six
    // integers and the fixed words do.
    text.append(line, n);
    return text;
  }
  // Ink is divided by 255: a sum of 510 prints as 2.000.
  n = std::snprintf(line, sizeof(line), "%u,%d,%d,%d,%d,%d,%.3f,%s,", e.glyph,
                    e.advance, e.left, e.top, e.width, e.rows, m.ink / 255.0,
                    StatusName(m.status));
  text.append(line, n);
  if (m.has_difference) {
    n = std::snprintf(line, sizeof(line), "%u,%.3f,%.3f", m.difference.pixels,
                      m.DiffSum(), m.Iou());
    text.append(line, n);
  } else {
    // The status ended with a comma, so two more make three empty fields.
    text += ",,";
  }
  return text;
}

bool WriteTable(std::FILE* file, const Results& results,
                const std::vector<int>& sizes, const std::vector<int>& weights,
                const std::u16string& characters) {
  std::fprintf(file, "%s\n", kCsvHeader);
  for (size_t i = 0; i < results.rows.size(); i++) {
    // Key(i) must describe rows[i]: its group picks the size, its band the weight.
    GlyphKey k = results.grid.Key(i);
    std::fprintf(
        file, "%s\n",
        CsvLine(sizes[k.group], weights[k.band], characters[k.character],
                results.names[k.source], results.rows[i])
            .c_str());
  }
  // A stream's error flag stays set, so one test covers the failed writes before it.
  return std::ferror(file) == 0;
}

namespace {

class GlyphTable : public FileProduct {
 public:
  using FileProduct::FileProduct;

  bool Write(RunResults& run, std::string* error) override {
    const Options& options = run.options;
    return Close(WriteTable(stream(), run.glyph_pass.results, options.sizes,
                            options.weights, run.characters),
                 "", error);
  }
};

}  // namespace

std::unique_ptr<Product> MakeGlyphTable(const std::string& path) {
  return std::make_unique<GlyphTable>(path);
}

}  // namespace sheet
