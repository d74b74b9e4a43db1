// What the comparison sheet's table must hold, computed apart from the
// program: each glyph rendered with FreeType directly, and the difference
// and status rules of the table written out here.
#ifndef GLYPHMERE_TESTS_SHEET_REFERENCE_H
#define GLYPHMERE_TESTS_SHEET_REFERENCE_H

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "startup/startup_cases.h"

namespace glyphmere_test {

// The 52 characters of the list, in its order.
const std::vector<uint32_t>& SheetCharacters();

// The sources in table order. The six local file names are the start-up
// tests' LocalName, source * 2 + weight (0 regular, 1 bold).
extern const char* const kSources[3];
extern const char* const kWeights[2];

// One glyph as FreeType gives it: coverage 0 to 255, row by row, a 1-bit
// strike expanded to 0 and 255.
struct Rendered {
  unsigned glyph = 0;  // after the +0xF000 retry
  bool failed = false;
  bool oversized = false;  // past the sheet's bound: no coverage
  int advance = 0;         // whole pixels, floored
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> coverage;
  uint8_t At(int column, int row) const {
    return coverage[row * width + column];
  }
};

// The difference of `other` from `reference`, both with the pen origin at
// the same point, over the union of their rectangles.
struct Difference {
  long pixels = 0;
  long sum = 0;           // of |a - b|, in coverage units (255 a pixel)
  long intersection = 0;  // pixels of coverage >= 128 in both
  long united = 0;        // pixels of coverage >= 128 in either
};
Difference Compare(const Rendered& reference, const Rendered& other);

// same, shifted or differs, for two glyphs that both rendered.
std::string CompareStatus(const Rendered& reference, const Rendered& other);

// Renders with a FreeType library of its own; faces stay open.
class Renderer {
 public:
  // FreeType's load flags and render mode for every glyph, and the
  // TrueType interpreter version set on the library (0: FreeType's own).
  explicit Renderer(int load_flags = 0, int render_mode = 0,
                    int interpreter = 0);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  bool ok() const { return library_ != nullptr; }
  // An empty `failed` glyph when the file does not open. `index`: the
  // face of a collection.
  Rendered Render(const std::string& path, int size, uint32_t codepoint,
                  int index = 0);

 private:
  struct FaceRecord;
  void* library_ = nullptr;
  int load_flags_ = 0;
  int render_mode_ = 0;
  std::map<std::string, std::shared_ptr<FaceRecord>> faces_;
};

// One expected table row. Every field is text as the table writes it;
// `iou_tie` is the other acceptable text of the iou field when its exact
// value lies half-way between two 3-decimal figures, else "".
struct ExpectedRow {
  std::array<std::string, 15> fields;
  std::string iou_tie;
  // An open point: the reference source's own glyph failed. Its status may
  // say either, and its difference fields are left unchecked.
  bool failed_reference = false;
  double diff_sum = 0;  // as a number, for the gate and the summary
};

// A source as the command line names it: its name and each weight's file
// and face index (no bold path for a source of one weight).
struct TestSource {
  std::string name;
  std::string path[2];
  int index[2] = {0, 0};
};

// The rows of `sources` (in column order) drawing `characters`, the sizes
// and weights as the run gives them.
std::vector<ExpectedRow> ExpectedTable(Renderer& renderer,
                                       const std::vector<TestSource>& sources,
                                       const std::vector<int>& sizes,
                                       const std::vector<int>& weights,
                                       int reference,
                                       const std::vector<uint32_t>& characters);

// The six font paths in LocalName order; the sizes as the run gives them.
std::vector<ExpectedRow> ExpectedTable(Renderer& renderer,
                                       const std::array<std::string, 6>& fonts,
                                       const std::vector<int>& sizes,
                                       const std::vector<int>& weights,
                                       int reference);

// The table's column names.
extern const char* const kColumns[15];

// What differs between a table's rows (its header left out) and the
// expected ones, one message a difference; empty when they agree.
std::vector<std::string> Mismatches(
    const std::vector<std::vector<std::string>>& rows,
    const std::vector<ExpectedRow>& expected);

// The named font sets of the tests: fixture names in LocalName order.
struct FontSet {
  const char* name;
  std::array<std::string, 6> fixtures;
};
const FontSet& FindFontSet(const std::string& name);
int SourceIndex(const std::string& name);  // -1 for none

}  // namespace glyphmere_test

#endif  // GLYPHMERE_TESTS_SHEET_REFERENCE_H
