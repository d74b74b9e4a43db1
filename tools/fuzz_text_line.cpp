// fuzz_text's run of one input (tools/fuzz_text_line.h).
#include "tools/fuzz_text_line.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/draw.h"
#include "layer_testing.h"
#include "sheet/cli/options.h"
#include "sheet/fonts/fonts.h"
#include "sheet/pool.h"
#include "sheet/text/lines.h"
#include "sheet/text/shaper.h"
#include "sheet/text/table.h"
#include "surface_dc.h"

namespace glyphmere_fuzz {

namespace {

// The surface a run draws on is at most this large; a line wider or taller
// is clipped by the layer, as a picture's strip clips what runs past it.
constexpr int kMaxSurfaceWidth = 4096;
constexpr int kMaxSurfaceHeight = 2048;

// Where a line's drawing reaches, in pixels from the left end of its
// baseline (y downward): the advance boxes, their outlines and the images.
struct Span {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool empty = true;
  void Add(int64_t l, int64_t t, int64_t r, int64_t b) {
    if (empty) {
      left = l, top = t, right = r, bottom = b;
      empty = false;
      return;
    }
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
  }
};

Span DrawnSpan(const sheet::ShapedLine& line, int size) {
  Span span;
  for (const sheet::ShapedGlyph& g : line.glyphs) {
    if (!g.drawn) continue;
    const sheet::Extents& e = g.extents;
    // The outline is one pixel wider than the advance box (GetOutlineRect).
    span.Add(g.px + std::min({0, e.left, e.advance}),
             g.py - std::max(size, e.top),
             g.px + std::max(e.advance, e.left + e.width) + 1,
             g.py + std::max(0, e.rows - e.top));
  }
  return span;
}

// The rows point into the line's glyphs, only a reference's rows say
// reference (or failed), and only marks on a base have ink placed or move.
std::string CheckRows(const sheet::ShapedLine& line, size_t characters,
                      bool reference) {
  if (line.characters.size() != characters)
    return "a line has " + std::to_string(line.characters.size()) +
           " rows for " + std::to_string(characters) + " characters";
  int glyphs = static_cast<int>(line.glyphs.size());
  for (size_t c = 0; c < characters; c++) {
    const sheet::CharacterRow& row = line.characters[c];
    if (row.own >= glyphs || row.drawn_by >= glyphs || row.own < -1 ||
        row.drawn_by < -1 || (row.own >= 0 && row.drawn_by != row.own))
      return "row " + std::to_string(c) + " points past its line's glyphs";
    // The reference's own rows say reference, or failed where its glyph
    // could not be drawn.
    bool own = row.status == sheet::TextStatus::kReference ||
               (reference && row.status == sheet::TextStatus::kFailed);
    if (own != reference)
      return "row " + std::to_string(c) + " has status " +
             sheet::TextStatusName(row.status);
    // Only a mark on a base has ink placed on it, and only a mark moves.
    if (row.has_ink && !row.has_offset)
      return "row " + std::to_string(c) + " has ink and no offset";
    if (row.status == sheet::TextStatus::kMoved && !row.mark)
      return "row " + std::to_string(c) + " moved but is no mark";
  }
  return "";
}

// Every drawn glyph's ink within 4 em and 8 px of the baseline, above and
// below (sheet/glyphs/render.h), and the whole line within what that many
// glyphs, each within 4 em to the left and 10 em to the right of its pen, and
// each moving the pen by no more than that, can reach.
std::string CheckBound(const sheet::ShapedLine& line, int size) {
  int64_t up_down = int64_t{sheet::kBoundEmsUpDown} * size + sheet::kBoundSlack;
  int64_t reach = int64_t{sheet::kBoundEmsLeft + sheet::kBoundEmsRight} * size +
                  2 * sheet::kBoundSlack;
  int64_t ink_left = 0, ink_right = 0;
  bool any = false;
  for (size_t i = 0; i < line.glyphs.size(); i++) {
    const sheet::ShapedGlyph& g = line.glyphs[i];
    if (!g.drawn) continue;
    const sheet::Extents& e = g.extents;
    int64_t top = g.py - e.top, bottom = top + e.rows;
    if (top < -up_down || bottom > up_down)
      return "glyph " + std::to_string(i) + " (index " +
             std::to_string(g.glyph) + ") drawn from y " + std::to_string(top) +
             " to " + std::to_string(bottom) + ", past the bound of " +
             std::to_string(up_down) + " at " + std::to_string(size) + " px";
    int64_t left = g.px + e.left, right = left + e.width;
    ink_left = any ? std::min(ink_left, left) : left;
    ink_right = any ? std::max(ink_right, right) : right;
    any = true;
  }
  int64_t glyphs = static_cast<int64_t>(line.glyphs.size());
  if (any && ink_right - ink_left > (glyphs + 1) * reach)
    return "a line of " + std::to_string(glyphs) + " glyphs drawn " +
           std::to_string(ink_right - ink_left) + " px wide at " +
           std::to_string(size) + " px";
  if (line.drawn_width > glyphs * reach || line.drawn_width < -glyphs * reach)
    return "a line of " + std::to_string(glyphs) + " glyphs " +
           std::to_string(line.drawn_width) + " px wide as drawn";
  return "";
}

// The three lines drawn one under the other, each glyph by DrawGlyph at its
// place, each line's right end at the surface's right edge, as Hebrew is
// set.
std::string DrawLines(const sheet::ThreadFaces& faces, TextRun* run,
                      sheet::GlyphCache* cache) {
  int size = run->choice.size;
  Span spans[3];
  int64_t width = 1, row_height = 1;
  for (int s = 0; s < 3; s++) {
    spans[s] = DrawnSpan(run->lines[s], size);
    if (spans[s].empty) continue;
    int64_t right = std::max(spans[s].right, run->lines[s].drawn_width);
    width = std::max(width, right - spans[s].left + 2);
    row_height = std::max(row_height, spans[s].bottom - spans[s].top + 2);
  }
  run->surface_width =
      static_cast<int>(std::min<int64_t>(width, kMaxSurfaceWidth));
  run->surface_height =
      static_cast<int>(std::min<int64_t>(3 * row_height, kMaxSurfaceHeight));
  // Exactly the surface's pixels, so that AddressSanitizer sees a write
  // past it.
  std::vector<uint32_t> pixels(static_cast<size_t>(run->surface_width) *
                               run->surface_height);
  glyphmere::PixelSurface surface{pixels.data(), run->surface_width,
                                  run->surface_height, run->surface_width};
  int live = glyphmere::testing::LiveGdiObjects();
  HDC hdc = glyphmere::CreateSurfaceDC(surface);
  if (hdc == NULL) return "no surface DC";
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HDC memory = CreateCompatibleDC(hdc);
  HGDIOBJ previous_brush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  for (int s = 0; s < 3; s++) {
    const sheet::ShapedLine& line = run->lines[s];
    if (spans[s].empty) continue;
    int64_t right = std::max(spans[s].right, line.drawn_width);
    int64_t origin_x = run->surface_width - 1 - right;
    int64_t origin_y = s * row_height - spans[s].top + 1;
    FT_Face face = faces.face[s][0];
    for (const sheet::ShapedGlyph& g : line.glyphs) {
      if (!g.drawn) continue;
      std::shared_ptr<const sheet::Glyph> glyph =
          cache->Get(s, 0, size, g.glyph, face, run->modes[s]);
      if (glyph == nullptr)
        glyph = std::make_shared<const sheet::Glyph>(
            sheet::RenderGlyphIndex(face, size, g.glyph, run->modes[s]));
      const sheet::Extents& e = glyph->extents;
      GlyphImage image = {e.advance, e.left, e.top,
                          e.width,   e.rows, glyph->image};
      POINT origin = {static_cast<LONG>(origin_x + g.px),
                      static_cast<LONG>(origin_y + g.py)};
      DrawGlyph(hdc, memory, pen, &image, origin, size);
    }
  }
  SelectObject(hdc, previous_brush);
  DeleteDC(memory);
  DeleteObject(pen);
  glyphmere::DeleteSurfaceDC(hdc);
  if (glyphmere::testing::LiveGdiObjects() != live)
    return std::to_string(glyphmere::testing::LiveGdiObjects() - live) +
           " graphics objects left behind by the drawing";
  return "";
}

void SetInterpreter(FT_Library library, FT_UInt version) {
  FT_Property_Set(library, "truetype", "interpreter-version", &version);
}

std::string RunOnFace(FT_Library library, FT_Face face,
                      const std::u32string& text, TextRun* run) {
  sheet::ThreadFaces faces;
  faces.library = library;
  faces.face.assign(3, {face, face});
  faces.shapers = new sheet::ThreadShapers(3);
  // Each run its own cache: the glyphs are this font's only.
  sheet::GlyphCache cache;
  int size = run->choice.size;
  for (int s = 0; s < 3; s++) {
    run->modes[s] = sheet::ModeOf(
        static_cast<sheet::Hinting>(SourceHinting(run->choice.hinting, s)));
    run->lines[s] =
        sheet::ShapeLine(faces, s, 0, size, text, run->modes[s], &cache);
  }
  sheet::MeasureLines(run->lines, 3, 0);

  std::string problem;
  for (int s = 0; s < 3 && problem.empty(); s++) {
    problem = CheckRows(run->lines[s], text.size(), s == 0);
    if (problem.empty()) problem = CheckBound(run->lines[s], size);
    if (!problem.empty())
      problem = "mode " + std::to_string(s) + ": " + problem;
  }
  if (problem.empty()) {
    sheet::TextResults results;
    results.Resize({1, 1, 1, 3});
    results.names = {"Win", "Ros", "Wine"};
    for (int s = 0; s < 3; s++) results.At(0, 0, 0, s) = run->lines[s];
    static std::FILE* sink = std::fopen("/dev/null", "w");
    if (sink == nullptr || !sheet::WriteTextTable(sink, results, {size}, {0}))
      problem = "the text table could not be written";
  }
  if (problem.empty()) problem = DrawLines(faces, run, &cache);
  // The HarfBuzz fonts hold references to the face.
  sheet::DestroyShapers(faces.shapers);
  return problem;
}

}  // namespace

int SourceHinting(int chosen, int source) {
  static const int kDistance[3] = {0, 1, 3};
  return (chosen + kDistance[source]) % sheet::kHintings;
}

std::string RunTextInput(FT_Library library, FT_UInt default_interpreter,
                         const uint8_t* data, size_t size, TextRun* run) {
  *run = TextRun();
  if (!SplitInput(data, size, &run->choice)) return "";
  run->split = true;
  std::string utf8(reinterpret_cast<const char*>(data) + run->choice.font_size,
                   run->choice.text_size);
  std::u32string text;
  std::string why;
  // A line the sheet refuses (exit 65) goes no further there either.
  if (!sheet::DecodeLine(utf8, &text, &why)) return "";
  run->decoded = true;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, data,
                         static_cast<FT_Long>(run->choice.font_size), 0,
                         &face) != 0)
    return "";
  run->opened = true;
  if (run->choice.interpreter != 0)
    SetInterpreter(library, static_cast<FT_UInt>(run->choice.interpreter));
  std::string problem = RunOnFace(library, face, text, run);
  if (run->choice.interpreter != 0)
    SetInterpreter(library, default_interpreter);
  FT_Done_Face(face);
  return problem;
}

}  // namespace glyphmere_fuzz
