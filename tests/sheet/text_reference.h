// What the sheet's text table must hold for lines on the text fixture fonts,
// worked out apart from the program: glyph indices, advances and load
// failures from FreeType directly, and each mark's place from the anchors
// the fonts were built from (scripts/text-fixture.txt), scaled to the size
// by the rule written out in text_reference.cpp.
#ifndef GLYPHMERE_TESTS_SHEET_TEXT_REFERENCE_H
#define GLYPHMERE_TESTS_SHEET_TEXT_REFERENCE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace glyphmere_test {

// A text fixture font by its variant's name ("base", "moved", "composed",
// "unpositioned", "missing", "failed"): text-NAME.ttf.
std::string TextFixturePath(const std::string& variant);

// One line of UTF-8 as code points.
std::u32string CodePoints(const std::string& utf8);

// One character's expected row; pixels, x to the right and y downward.
struct ExpectedCharacter {
  uint32_t codepoint = 0;
  bool mark = false;      // a point (general category Mn)
  bool composed = false;  // drawn within an earlier character's glyph
  bool failed = false;    // FreeType cannot load or render its glyph
  unsigned glyph = 0;
  double x = 0, y = 0, advance = 0;
  bool has_offset = false;
  double dx = 0, dy = 0;
  // False for a mark of a font without positioning, whose place the shaper
  // chooses by its own fallback: its x, y, dx and dy are left unchecked.
  bool placed = true;
};

// Expected lines, with a FreeType library of its own; faces stay open.
class TextModel {
 public:
  explicit TextModel(int load_flags = 0, int render_mode = 0);
  ~TextModel();
  TextModel(const TextModel&) = delete;
  TextModel& operator=(const TextModel&) = delete;
  bool ok() const { return library_ != nullptr; }
  // `line` on the font of `variant` at `size` pixels; "" in `error` unless
  // the model cannot say (a character outside the fixture, a file that does
  // not open).
  std::vector<ExpectedCharacter> Line(const std::string& variant, int size,
                                      const std::u32string& line,
                                      std::string* error);
  // The glyph's advance in pixels as FreeType loads it with the model's
  // flags.
  double Advance(const std::string& variant, int size, unsigned glyph);
  // The glyph's ink as FreeType renders it with the model's flags and
  // mode, in pixels from its origin as drawn, x right and y down: the
  // coverage-weighted centroid of its pixels' centres and the box of the
  // pixels it covers at all. `weight` 0 when it has no ink or fails.
  struct Ink {
    double weight = 0, cx = 0, cy = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  Ink GlyphInk(const std::string& variant, int size, unsigned glyph);

 private:
  void* Face(const std::string& variant);
  void* library_ = nullptr;
  int load_flags_ = 0;
  int render_mode_ = 0;
  std::map<std::string, void*> faces_;
};

}  // namespace glyphmere_test

#endif  // GLYPHMERE_TESTS_SHEET_TEXT_REFERENCE_H
