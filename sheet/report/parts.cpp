// The report's parts, a size group and band each: written by the worker
// that draws that group, straight to its file, so that no part is ever
// held whole in memory.
#include "sheet/report/parts.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "sheet/draw/encode.h"
#include "sheet/draw/limits.h"
#include "sheet/glyphs/measure.h"

namespace sheet {

namespace {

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

bool Write(std::FILE* file, const std::string& text, std::string* error) {
  if (std::fwrite(text.data(), 1, text.size(), file) == text.size())
    return true;
  *error = std::strerror(errno);
  return false;
}

// The beginning of a part's object, up to its array of entries.
std::string Opening(const char* kind, int group, int band, const char* array) {
  return "// Written by glyphmere-sheet --html: a part of the run's data.\n"
         "glyphmereReportPart({\"kind\":\"" +
         std::string(kind) + "\",\"group\":" + std::to_string(group) +
         ",\"band\":" + std::to_string(band) + ",\"" + array + "\":[\n";
}

const char kClosing[] = "]});\n";

}  // namespace

std::string Fixed3(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f", value);
  return text;
}

CellsPart::CellsPart(const ReportInput& input, int group, int band)
    : input_(input),
      group_(group),
      band_(band),
      layout_(input.layout->bands[band].groups[group]),
      sources_(input.results->grid.sources) {}

std::string CellsPart::TooLarge() const {
  const int columns = 2 * sources_ - 1;
  // The row of cells drawn at once is a strip: one DIB section.
  if (4.0 * layout_.box.Width() * columns * layout_.box.Height() >
      kMaxStripBytes)
    return "the cells of " + std::to_string(layout_.size) +
           " px are too large for one picture";
  return "";
}

bool CellsPart::Start(std::FILE* picture, std::FILE* data, std::string* error) {
  *error = TooLarge();
  if (!error->empty()) return false;
  const int columns = 2 * sources_ - 1;
  const int width = layout_.box.Width() * columns;
  strip_ = std::make_unique<Strip>(width, layout_.box.Height(), false);
  if (!strip_->Valid()) {
    *error = "cannot make a drawing surface of " +
             SizeText(width, layout_.box.Height());
    return false;
  }
  settings_ = input_.options->png;
  // Through libpng on the worker drawing the part: no pieces, so no other
  // worker is asked for.
  settings_.pieces = false;
  // These small pictures of cells and overlays come out a few per cent
  // larger with the Up filter than with none (measured on the demo set).
  settings_.filters = 0x08;  // PNG_FILTER_NONE
  if (!png_.Start(picture, width,
                  layout_.box.Height() * input_.results->grid.characters,
                  settings_)) {
    *error = png_.error().empty() ? "a write failed" : png_.error();
    return false;
  }
  data_ = data;
  return Write(data_, Opening("cells", group_, band_, "rows"), error);
}

bool CellsPart::Row(int c, const std::vector<const Glyph*>& row,
                    std::string* error) {
  const Results& results = *input_.results;
  const int reference = input_.options->reference;
  const CellBox& box = layout_.box;
  const int width = box.Width();
  strip_->Clear();
  for (int s = 0; s < sources_; s++) {
    // Above zoom 1 the page draws the outline itself, one screen pixel wide
    // on the advance box's edges, over the cell drawn without it, as the
    // glyph sheet does: magnified with the cell, it would hide the glyph
    // pixels under it.
    if (layout_.zoom > 1)
      DrawCellUnderOutline(*row[s], layout_.size, box, strip_.get(), s * width,
                           0);
    else
      DrawCell(*row[s], layout_.size, box, 1, strip_.get(), s * width, 0);
  }
  int column = sources_;
  for (int s = 0; s < sources_; s++) {
    if (s == reference) continue;
    DrawOverlay(*row[reference], *row[s], box, 1, strip_.get(),
                column++ * width, 0);
  }
  std::vector<const uint32_t*> rows;
  for (int y = 0; y < strip_->height(); y++) rows.push_back(strip_->Row(y));
  if (!EncodeScanlines(rows, strip_->width(), settings_, &png_, nullptr)) {
    *error = png_.error().empty() ? "a write failed" : png_.error();
    return false;
  }
  // Each source's row of the glyph table: status, glyph, advance, left,
  // top, width, rows, ink, diff_pixels, diff_sum, iou, coverage in base64.
  text_.clear();
  for (int s = 0; s < sources_; s++) {
    const Measured& m = results.At(group_, band_, c, s);
    const Extents& e = m.extents;
    if (c + s > 0) text_ += ",\n";
    text_ += "[\"";
    text_ += StatusName(m.status);
    text_ += "\"," + std::to_string(e.glyph) + "," + std::to_string(e.advance);
    if (m.status == Status::kFailed || m.status == Status::kOversized) {
      text_ += ",0,0,0,0,null,null,null,null,\"\"]";
      continue;
    }
    text_ += "," + std::to_string(e.left) + "," + std::to_string(e.top) + "," +
             std::to_string(e.width) + "," + std::to_string(e.rows) + "," +
             Fixed3(m.ink / 255.0) + ",";
    if (m.has_difference)
      text_ += std::to_string(m.difference.pixels) + "," + Fixed3(m.DiffSum()) +
               "," + Fixed3(m.Iou());
    else
      text_ += "null,null,null";
    text_ += ",\"";
    Base64(&text_, row[s]->coverage);
    text_ += "\"]";
  }
  return Write(data_, text_, error);
}

bool CellsPart::Finish(std::string* error) {
  if (!png_.Finish()) {
    *error = png_.error().empty() ? "a write failed" : png_.error();
    return false;
  }
  return Write(data_, kClosing, error);
}

bool WriteTextPart(std::FILE* file, const ReportInput& input, int group,
                   int band, const TextGlyphImage& image, std::string* error) {
  const TextResults& text = *input.text;
  const TextGrid& g = text.grid;
  // The images first, each source's glyphs once; then each line in every
  // source, its glyphs pointing at them.
  std::string out = Opening("text", group, band, "images");
  std::vector<std::vector<int>> ids(static_cast<size_t>(g.lines) * g.sources);
  int images = 0;
  for (int s = 0; s < g.sources; s++) {
    std::unordered_map<unsigned, int> seen;
    for (int l = 0; l < g.lines; l++) {
      const ShapedLine& line = text.At(group, band, l, s);
      std::vector<int>& line_ids = ids[static_cast<size_t>(l) * g.sources + s];
      line_ids.assign(line.glyphs.size(), -1);
      for (size_t n = 0; n < line.glyphs.size(); n++) {
        const ShapedGlyph& glyph = line.glyphs[n];
        if (!glyph.drawn) continue;
        auto found = seen.find(glyph.glyph);
        if (found != seen.end()) {
          line_ids[n] = found->second;
          continue;
        }
        std::shared_ptr<const Glyph> drawn = image(s, glyph.glyph);
        if (images > 0) out += ",\n";
        if (drawn != nullptr && drawn->extents.Drawn()) {
          const Extents& e = drawn->extents;
          out += "[" + std::to_string(e.left) + "," + std::to_string(e.top) +
                 "," + std::to_string(e.width) + "," + std::to_string(e.rows) +
                 ",\"";
          Base64(&out, drawn->coverage);
          out += "\"]";
        } else {
          out += "[0,0,0,0,\"\"]";
        }
        line_ids[n] = seen[glyph.glyph] = images++;
      }
      // The text of a part grows with its lines: written as it comes.
      if (out.size() > (1u << 20)) {
        if (!Write(file, out, error)) return false;
        out.clear();
      }
    }
  }
  // Each shaped line: its width as drawn, its glyphs (image, px, py,
  // cluster) and its characters (code point, mark, status, own glyph, the
  // glyph drawing it, the mark's offset from its base as drawn, where its
  // ink lands on its base in hundredths of a pixel).
  out += "],\n\"shaped\":[\n";
  for (int l = 0; l < g.lines; l++)
    for (int s = 0; s < g.sources; s++) {
      const ShapedLine& line = text.At(group, band, l, s);
      const std::vector<int>& line_ids =
          ids[static_cast<size_t>(l) * g.sources + s];
      if (l + s > 0) out += ",\n";
      out += "[" + std::to_string(line.drawn_width) + ",[";
      for (size_t n = 0; n < line.glyphs.size(); n++) {
        const ShapedGlyph& glyph = line.glyphs[n];
        if (n > 0) out += ",";
        out += "[" + std::to_string(line_ids[n]) + "," +
               std::to_string(glyph.px) + "," + std::to_string(glyph.py) + "," +
               std::to_string(glyph.cluster) + "]";
      }
      out += "],[";
      for (size_t c = 0; c < line.characters.size(); c++) {
        const CharacterRow& row = line.characters[c];
        if (c > 0) out += ",";
        out += "[" + std::to_string(static_cast<unsigned>(row.codepoint)) +
               "," + (row.mark ? "1" : "0") + ",\"" +
               TextStatusName(row.status) + "\"," + std::to_string(row.own) +
               "," + std::to_string(row.drawn_by) + ",";
        if (row.has_offset) {
          DrawnOffset offset = DrawnOffsetOf(line, row);
          out += std::to_string(offset.dx) + "," + std::to_string(offset.dy);
        } else {
          out += "null,null";
        }
        if (row.has_ink)
          out += "," + std::to_string(row.ink_dx) + "," +
                 std::to_string(row.ink_dy);
        else
          out += ",null,null";
        out += "]";
      }
      out += "]]";
      if (out.size() > (1u << 20)) {
        if (!Write(file, out, error)) return false;
        out.clear();
      }
    }
  out += kClosing;
  return Write(file, out, error);
}

}  // namespace sheet
