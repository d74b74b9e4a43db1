// The report's index. The page itself (index.html, report.js, report.css)
// is fixed and compiled in; what the page needs before it shows anything
// goes to data.js as one object assigned to a global, since a page opened
// from file:// may not fetch a JSON file beside it. The pixels are in the
// parts (sheet/report/parts.h).
#include "sheet/report/report.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "glyphmere_version.h"
#include "sheet/io/inputs.h"
#include "sheet/io/row_key.h"
#include "sheet/io/summary.h"
#include "sheet/report/parts.h"

namespace sheet {

namespace {

void AppendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(&out, c);
  return out;
}

// UTF-16 as the name tables decode, a lone surrogate kept as U+FFFD.
std::string Utf8(const std::u16string& text) {
  std::u32string wide;
  for (size_t i = 0; i < text.size(); i++) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() &&
        text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      i++;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    wide.push_back(c);
  }
  return Utf8(wide);
}

std::string CharacterName(char32_t c) {
  char name[128] = "";
  UErrorCode error = U_ZERO_ERROR;
  u_charName(static_cast<UChar32>(c), U_UNICODE_CHAR_NAME, name, sizeof(name),
             &error);
  if (U_FAILURE(error)) name[0] = '\0';
  return name;
}

// A mean diff_sum as the summary writes it: two decimals, so that the
// chart shows the summary's figure, not a rounding of a rounding.
std::string Mean2(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", value);
  return text;
}

void AppendStrings(std::string* out, const std::vector<std::string>& items) {
  *out += "[";
  for (size_t i = 0; i < items.size(); i++) {
    if (i > 0) *out += ",";
    *out += JsString(items[i]);
  }
  *out += "]";
}

// What the glyph table needs of every cell to filter, count, sort and
// outline it without the parts: a size group and band an entry, each
// holding one digit a cell (its status, an index into "statuses", in the
// order of Status), then its diff_sum and its iou (null without them) and
// its advance, the cells in the order of Results::rows.
void AppendTable(std::string* out, const ReportInput& in) {
  const Results& results = *in.results;
  const GlyphGrid& grid = results.grid;
  *out += "\"statuses\":[";
  for (int k = 0; k <= static_cast<int>(Status::kDiffers); k++)
    *out += (k > 0 ? ",\"" : "\"") +
            std::string(StatusName(static_cast<Status>(k))) + "\"";
  *out += "],\n\"table\":[";
  const size_t cells = static_cast<size_t>(grid.characters) * grid.sources;
  for (size_t part = 0; part < static_cast<size_t>(grid.groups) * grid.bands;
       part++) {
    const Measured* rows = &results.rows[part * cells];
    *out += part > 0 ? ",\n[\"" : "\n[\"";
    for (size_t i = 0; i < cells; i++)
      out->push_back(static_cast<char>('0' + static_cast<int>(rows[i].status)));
    for (int figure = 0; figure < 2; figure++) {
      *out += figure == 0 ? "\",[" : "],[";
      for (size_t i = 0; i < cells; i++) {
        if (i > 0) *out += ",";
        if (rows[i].has_difference)
          *out += Fixed3(figure == 0 ? rows[i].DiffSum() : rows[i].Iou());
        else
          *out += "null";
      }
    }
    *out += "],[";
    for (size_t i = 0; i < cells; i++)
      *out += (i > 0 ? "," : "") + std::to_string(rows[i].extents.advance);
    *out += "]]";
  }
  *out += "]";
}

// What the text's summary and filters need without the parts: the lines,
// and for each size group and band the characters of each source counted
// by status and mark (count[2 * status + mark], the statuses in the order
// of "statuses") and, for each line in each source, the statuses its
// characters have as bits of that place.
void AppendTextIndex(std::string* out, const ReportInput& in) {
  const TextResults& text = *in.text;
  const TextGrid& g = text.grid;
  const int kinds = static_cast<int>(TextStatus::kAdvance) + 1;
  *out += "\"text\":{\"lines\":[";
  for (size_t l = 0; l < in.lines->size(); l++) {
    if (l > 0) *out += ",";
    *out += JsString(Utf8((*in.lines)[l]));
  }
  *out += "],\n\"statuses\":[";
  for (int k = 0; k < kinds; k++)
    *out += (k > 0 ? ",\"" : "\"") +
            std::string(TextStatusName(static_cast<TextStatus>(k))) + "\"";
  *out += "],\n\"parts\":[";
  for (int group = 0; group < g.groups; group++)
    for (int band = 0; band < g.bands; band++)
      *out += (group + band > 0 ? "," : "") +
              JsString(PartName("text", group, in.options->sizes[group],
                                in.options->weights[band]));
  std::string counts = "],\n\"counts\":[", flags = "],\n\"flags\":[";
  for (int group = 0; group < g.groups; group++)
    for (int band = 0; band < g.bands; band++) {
      const char* open = group + band > 0 ? ",\n[" : "\n[";
      counts += open;
      flags += open;
      std::vector<std::vector<int>> count(g.sources,
                                          std::vector<int>(2 * kinds, 0));
      for (int l = 0; l < g.lines; l++)
        for (int s = 0; s < g.sources; s++) {
          unsigned bits = 0;
          for (const CharacterRow& row :
               text.At(group, band, l, s).characters) {
            int kind = 2 * static_cast<int>(row.status) + (row.mark ? 1 : 0);
            count[s][kind]++;
            bits |= 1u << kind;
          }
          flags += (l + s > 0 ? "," : "") + std::to_string(bits);
        }
      for (int s = 0; s < g.sources; s++) {
        counts += s > 0 ? ",[" : "[";
        for (int k = 0; k < 2 * kinds; k++)
          counts += (k > 0 ? "," : "") + std::to_string(count[s][k]);
        counts += "]";
      }
      counts += "]";
      flags += "]";
    }
  *out += counts + flags + "]}";
}

// Which source is closest to the reference, per weight: the summary's
// line, and for the chart each source's mean diff_sum (null without
// glyphs) and marks moved (null without the text) at each size.
void AppendCloseness(std::string* out, const ReportInput& in) {
  const Options& options = *in.options;
  const Results* results =
      in.results != nullptr && !in.results->rows.empty() ? in.results : nullptr;
  const TextResults* text = in.text;
  if (results == nullptr && text == nullptr) return;
  *out += ",\n\"closest\":[";
  for (size_t b = 0; b < options.weights.size(); b++) {
    *out += b > 0 ? ",\n[" : "[";
    *out += JsString(ClosestLine(results, text, options.weights,
                                 static_cast<int>(b), options.reference));
    *out += ",[";
    bool first = true;
    const int sources =
        results != nullptr ? results->grid.sources : text->grid.sources;
    for (int s = 0; s < sources; s++) {
      if (s == options.reference) continue;
      *out += first ? "[" : ",[";
      first = false;
      *out += std::to_string(s) + ",[";
      for (size_t g = 0; g < options.sizes.size(); g++) {
        std::vector<Closeness> ranked =
            RankSources(results, text, static_cast<int>(b), options.reference,
                        static_cast<int>(g));
        for (const Closeness& c : ranked) {
          if (c.source != s) continue;
          *out += g > 0 ? ",[" : "[";
          if (results != nullptr && c.glyphs > 0)
            *out += Mean2(c.mean_diff_sum);
          else
            *out += "null";
          *out += ",";
          *out += text != nullptr ? std::to_string(c.marks_moved) : "null";
          *out += "]";
        }
      }
      *out += "]]";
    }
    *out += "]]";
  }
  *out += "]";
}

// The picture's overlay colours and ink threshold (sheet/draw/compose.h,
// sheet/glyphs/measure.h), so that the page's pixel views draw as the sheet
// does from one definition.
void AppendPalette(std::string* out) {
  // clang-format off
  const struct {
    const char* name;
    uint32_t pixel;
  } colours[] = {
      {"background", kBackground},
      {"only_reference", kOnlyReference},
      {"only_other", kOnlyOther},
      {"both", kBoth},
      {"neither", kNeither},
      {"faint_reference", kFaintReference},
      {"faint_other", kFaintOther},
      {"faint_both", kFaintBoth},
  };
  // clang-format on
  *out += ",\n\"palette\":{\"ink\":" + std::to_string(kInk);
  for (const auto& c : colours)
    *out += std::string(",\"") + c.name + "\":[" +
            std::to_string(c.pixel >> 16 & 0xFF) + "," +
            std::to_string(c.pixel >> 8 & 0xFF) + "," +
            std::to_string(c.pixel & 0xFF) + "]";
  *out += "}";
}

bool IsDigits(const std::string& text, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; i++)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

std::string JsString(const std::string& utf8) {
  std::string out = "\"";
  // Decoded to code points, so that every one outside printable ASCII is
  // written as \u escapes (two for one beyond the BMP): the data file is
  // then plain ASCII, whatever the page's encoding is taken to be.
  // Invalid UTF-8 is U+FFFD a byte, and what follows it is read afresh.
  for (size_t i = 0; i < utf8.size();) {
    int32_t decoded = NextCodePoint(utf8, &i);
    char32_t c = decoded < 0 ? 0xFFFD : static_cast<char32_t>(decoded);
    char escape[16];
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x20 && c < 0x7F && c != '<') {
      // '<' escaped too, so that no "</script>" can end a script block.
      out.push_back(static_cast<char>(c));
    } else if (c < 0x10000) {
      std::snprintf(escape, sizeof(escape), "\\u%04X",
                    static_cast<unsigned>(c));
      out += escape;
    } else {
      char32_t v = c - 0x10000;
      std::snprintf(escape, sizeof(escape), "\\u%04X\\u%04X",
                    static_cast<unsigned>(0xD800 + (v >> 10)),
                    static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
      out += escape;
    }
  }
  out += "\"";
  return out;
}

std::string AtlasName(int group, int size, int weight) {
  return "cells-" + std::to_string(group + 1) + "-" + std::to_string(size) +
         "px-" + kWeightNames[weight] + ".png";
}

std::string PartName(const char* kind, int group, int size, int weight) {
  return std::string(kind) + "-" + std::to_string(group + 1) + "-" +
         std::to_string(size) + "px-" + kWeightNames[weight] + ".js";
}

bool IsReportName(const std::string& name) {
  for (const char* fixed : {"index.html", "report.js", "report.css", "data.js"})
    if (name == fixed) return true;
  // KIND-N-SIZEpx-WEIGHT.EXT, as AtlasName and PartName make them.
  struct Pattern {
    const char* kind;
    const char* extension;
  };
  for (const Pattern& p : {Pattern{"cells-", ".png"}, Pattern{"cells-", ".js"},
                           Pattern{"text-", ".js"}}) {
    size_t kind = std::strlen(p.kind);
    if (name.compare(0, kind, p.kind) != 0) continue;
    size_t dash = name.find('-', kind);
    size_t px = name.find("px-", dash == std::string::npos ? kind : dash);
    if (dash == std::string::npos || px == std::string::npos ||
        !IsDigits(name, kind, dash) || !IsDigits(name, dash + 1, px))
      continue;
    for (const char* weight : kWeightNames)
      if (name == name.substr(0, px + 3) + weight + p.extension) return true;
  }
  return false;
}

std::string ReportData(const ReportInput& in) {
  const Options& options = *in.options;
  std::string out = "// Written by glyphmere-sheet --html: the run's data.\n";
  out += "window.GLYPHMERE_REPORT = {\n\"version\":";
  out += JsString(GLYPHMERE_VERSION_STRING);
  out += ",\n\"command\":";
  AppendStrings(&out, options.command);
  out += ",\n\"mode\":" + JsString(ModeName(options));
  out += ",\n\"reference\":" + std::to_string(options.reference);
  AppendPalette(&out);
  const Sources& sources = *in.sources;
  out += ",\n\"sources\":";
  AppendStrings(&out, sources.Names());
  // A source without a bold file has only its regular face's names.
  out += ",\n\"fonts\":[";
  for (int s = 0; s < sources.Count(); s++) {
    out += s > 0 ? ",[" : "[";
    for (int w = 0; w < 2; w++)
      if (w == 0 || sources.list[s].HasBold())
        out += (w > 0 ? ",[" : "[") + JsString(Utf8(in.names[s][w].family)) +
               "," + JsString(Utf8(in.names[s][w].version)) + "]";
    out += "]";
  }
  // The files of sources named on the command line, as named there.
  if (!sources.font_set) {
    out += "],\n\"files\":[";
    for (int s = 0; s < sources.Count(); s++) {
      std::vector<std::string> files;
      for (int w = 0; w < 2; w++)
        if (sources.list[s].face[w].Given())
          files.push_back(sources.list[s].face[w].Name());
      if (s > 0) out += ",";
      AppendStrings(&out, files);
    }
  }
  out += "],\n\"sizes\":[";
  for (size_t g = 0; g < options.sizes.size(); g++)
    out += (g > 0 ? "," : "") + std::to_string(options.sizes[g]);
  out += "],\n\"weights\":[";
  for (size_t b = 0; b < options.weights.size(); b++)
    out += (b > 0 ? "," : "") + JsString(kWeightNames[options.weights[b]]);
  out += "]";
  if (in.results != nullptr) {
    out += ",\n\"characters\":[";
    for (size_t c = 0; c < in.characters->size(); c++) {
      char32_t ch = (*in.characters)[c];
      out += (c > 0 ? ",[" : "[") + std::to_string(static_cast<unsigned>(ch)) +
             "," + JsString(CharacterName(ch)) + "]";
    }
    // The groups, [size group][band] laid out flat: size, zoom, the cell
    // box around the pen origin, the picture of its cells and the part
    // with its glyphs' rows.
    out += "],\n\"groups\":[";
    const Results& results = *in.results;
    for (int g = 0; g < results.grid.groups; g++)
      for (int b = 0; b < results.grid.bands; b++) {
        const GroupLayout& group = in.layout->bands[b].groups[g];
        const CellBox& box = group.box;
        out += (g + b > 0 ? ",[" : "[") + std::to_string(group.size) + "," +
               std::to_string(group.zoom) + ",[" + std::to_string(box.left) +
               "," + std::to_string(box.top) + "," + std::to_string(box.right) +
               "," + std::to_string(box.bottom) + "]," +
               JsString(AtlasName(g, group.size, options.weights[b])) + "," +
               JsString(PartName("cells", g, group.size, options.weights[b])) +
               "]";
      }
    out += "],\n";
    AppendTable(&out, in);
  }
  if (in.text != nullptr) {
    out += ",\n";
    AppendTextIndex(&out, in);
  }
  AppendCloseness(&out, in);
  out += ",\n\"changes\":";
  if (in.changes == nullptr ||
      (in.changes->glyphs.empty() && in.changes->text.empty())) {
    out += "null";
  } else {
    out += "{\"glyphs\":";
    AppendStrings(&out, in.changes->glyphs);
    out += ",\"text\":";
    AppendStrings(&out, in.changes->text);
    out += ",\"glyphs_gone\":";
    AppendStrings(&out, in.changes->glyphs_gone);
    out += ",\"text_gone\":";
    AppendStrings(&out, in.changes->text_gone);
    out += "}";
  }
  out += "\n};\n";
  return out;
}

}  // namespace sheet
