// Lines of the metrics table. A failed glyph has no numbers; a glyph whose
// reference failed has its own numbers but no differences.
#include "sheet/csv.h"

#include <cstdio>

#include "sheet/options.h"

namespace sheet {

// Formats measured glyphs as comma-separated lines under a fixed header. WriteTable turns each
// row's index into a grid key and hands CsvLine the values it selects. CsvLine fills the columns
// after the row key by status, so a column change must touch the header and every branch.
const char kCsvHeader[] =
    "size,weight,codepoint,source,glyph,advance,left,top,width,rows,ink,"
    "status,diff_pixels,diff_sum,iou";

std::string CsvLine(int size, int weight, char16_t ch, int source,
                    const Measured& m) {
  char line[256];
  int n = std::snprintf(line, sizeof(line), "%d,%s,U+%04X,%s,", size,
                        kWeightNames[weight], static_cast<unsigned>(ch),
                        kSourceNames[source]);
  std::string text(line, n);
  const Extents& e = m.extents;
  if (m.status == Status::kFailed) {
    text += ",,,,,,,failed,,,";
    return text;
  }
  n = std::snprintf(line, sizeof(line), "%u,%d,%d,%d,%d,%d,%.3f,%s,", e.glyph,
                    e.advance, e.left, e.top, e.width, e.rows, m.ink / 255.0,
                    StatusName(m.status));
  text.append(line, n);
  if (m.has_difference) {
    n = std::snprintf(line, sizeof(line), "%u,%.3f,%.3f", m.difference.pixels,
                      m.DiffSum(), m.Iou());
    text.append(line, n);
  } else {
    text += ",,";
  }
  return text;
}

}  // namespace sheet
