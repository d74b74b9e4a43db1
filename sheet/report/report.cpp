// The report's data file. The page itself (index.html, report.js,
// report.css) is fixed and compiled in; everything the run found goes to
// data.js as one object assigned to a global, since a page opened from
// file:// may not fetch a JSON file beside it.
#include "sheet/report/report.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>

#include "glyphmere_version.h"
#include "sheet/io/inputs.h"
#include "sheet/io/row_key.h"
#include "sheet/io/summary.h"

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

void Base64(std::string* out, const std::vector<uint8_t>& bytes) {
  static const char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    out->push_back(kDigits[v >> 18]);
    out->push_back(kDigits[(v >> 12) & 63]);
    out->push_back(kDigits[(v >> 6) & 63]);
    out->push_back(kDigits[v & 63]);
  }
  size_t left = bytes.size() - i;
  if (left == 0) return;
  uint32_t v = bytes[i] << 16 | (left == 2 ? bytes[i + 1] << 8 : 0);
  out->push_back(kDigits[v >> 18]);
  out->push_back(kDigits[(v >> 12) & 63]);
  out->push_back(left == 2 ? kDigits[(v >> 6) & 63] : '=');
  out->push_back('=');
}

std::string CharacterName(char32_t c) {
  char name[128] = "";
  UErrorCode error = U_ZERO_ERROR;
  u_charName(static_cast<UChar32>(c), U_UNICODE_CHAR_NAME, name, sizeof(name),
             &error);
  if (U_FAILURE(error)) name[0] = '\0';
  return name;
}

// A number as the glyph table writes it: three decimals.
void AppendFixed(std::string* out, double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f", value);
  *out += text;
}

// A mean diff_sum as the summary writes it: two decimals, so that the
// chart shows the summary's figure, not a rounding of a rounding.
void AppendMean(std::string* out, double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", value);
  *out += text;
}

void AppendImage(std::string* out, int left, int top, int width, int rows,
                 const std::vector<uint8_t>& coverage) {
  *out += std::to_string(left) + "," + std::to_string(top) + "," +
          std::to_string(width) + "," + std::to_string(rows) + ",\"";
  Base64(out, coverage);
  *out += "\"";
}

void AppendStrings(std::string* out, const std::vector<std::string>& items) {
  *out += "[";
  for (size_t i = 0; i < items.size(); i++) {
    if (i > 0) *out += ",";
    *out += JsString(items[i]);
  }
  *out += "]";
}

void AppendGlyphs(std::string* out, const ReportInput& in) {
  const Results& results = *in.results;
  *out += "\"glyphs\":[\n";
  for (size_t i = 0; i < results.rows.size(); i++) {
    const Measured& m = results.rows[i];
    const Extents& e = m.extents;
    if (i > 0) *out += ",\n";
    *out += "[\"";
    *out += StatusName(m.status);
    *out += "\",";
    *out += std::to_string(e.glyph) + "," + std::to_string(e.advance) + ",";
    if (m.status == Status::kFailed || m.status == Status::kOversized) {
      *out += "0,0,0,0,null,null,null,null,\"\"]";
      continue;
    }
    *out += std::to_string(e.left) + "," + std::to_string(e.top) + "," +
            std::to_string(e.width) + "," + std::to_string(e.rows) + ",";
    AppendFixed(out, m.ink / 255.0);
    *out += ",";
    if (m.has_difference) {
      *out += std::to_string(m.difference.pixels) + ",";
      AppendFixed(out, m.DiffSum());
      *out += ",";
      AppendFixed(out, m.Iou());
    } else {
      *out += "null,null,null";
    }
    *out += ",\"";
    Base64(out, (*in.coverage)[i]);
    *out += "\"]";
  }
  *out += "]";
}

void AppendText(std::string* out, const ReportInput& in) {
  const TextResults& text = *in.text;
  *out += "\"text\":{\"lines\":[";
  for (size_t l = 0; l < in.lines->size(); l++) {
    if (l > 0) *out += ",";
    *out += JsString(Utf8((*in.lines)[l]));
  }
  *out += "],\n\"images\":[\n";
  const std::vector<ReportImage>& images = in.text_images->images;
  for (size_t i = 0; i < images.size(); i++) {
    const ReportImage& image = images[i];
    if (i > 0) *out += ",\n";
    *out += "[";
    AppendImage(out, image.left, image.top, image.width, image.rows,
                image.coverage);
    *out += "]";
  }
  // Each shaped line: its width as drawn, its glyphs (image, px, py,
  // cluster) and its characters (code point, mark, status, own glyph, the
  // glyph drawing it, the mark's offset from its base as drawn, where its
  // ink lands on its base in hundredths of a pixel).
  *out += "],\n\"shaped\":[\n";
  for (size_t i = 0; i < text.lines.size(); i++) {
    const ShapedLine& line = text.lines[i];
    const std::vector<int>& glyph_images = in.text_images->glyph_images[i];
    if (i > 0) *out += ",\n";
    *out += "[" + std::to_string(line.drawn_width) + ",[";
    for (size_t g = 0; g < line.glyphs.size(); g++) {
      const ShapedGlyph& glyph = line.glyphs[g];
      if (g > 0) *out += ",";
      *out += "[" + std::to_string(glyph_images[g]) + "," +
              std::to_string(glyph.px) + "," + std::to_string(glyph.py) + "," +
              std::to_string(glyph.cluster) + "]";
    }
    *out += "],[";
    for (size_t c = 0; c < line.characters.size(); c++) {
      const CharacterRow& row = line.characters[c];
      if (c > 0) *out += ",";
      *out += "[" + std::to_string(static_cast<unsigned>(row.codepoint)) + "," +
              (row.mark ? "1" : "0") + ",\"" + TextStatusName(row.status) +
              "\"," + std::to_string(row.own) + "," +
              std::to_string(row.drawn_by) + ",";
      if (row.has_offset) {
        DrawnOffset offset = DrawnOffsetOf(line, row);
        *out += std::to_string(offset.dx) + "," + std::to_string(offset.dy);
      } else {
        *out += "null,null";
      }
      if (row.has_ink) {
        *out +=
            "," + std::to_string(row.ink_dx) + "," + std::to_string(row.ink_dy);
      } else {
        *out += ",null,null";
      }
      *out += "]";
    }
    *out += "]]";
  }
  *out += "]}";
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
            AppendMean(out, c.mean_diff_sum);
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
    // box around the pen origin and the picture of its cells.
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
               JsString(AtlasName(g, group.size, options.weights[b])) + "]";
      }
    out += "],\n";
    AppendGlyphs(&out, in);
  }
  if (in.text != nullptr) {
    out += ",\n";
    AppendText(&out, in);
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
