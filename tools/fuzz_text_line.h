// One input of fuzz_text through the text's chain, shared by the target and
// the test that replays its seeds and reproducers: the font opened from
// memory as all three sources, the text shaped on it by sheet::ShapeLine in
// three rendering modes, measured against the first (MeasureLines), written
// as the text table, and each line drawn glyph by glyph with the one
// glyph-drawing function on a surface DC, right-aligned, one under the
// other. What the run must keep is checked as it goes.
#ifndef GLYPHMERE_TOOLS_FUZZ_TEXT_LINE_H
#define GLYPHMERE_TOOLS_FUZZ_TEXT_LINE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "sheet/text/measure.h"
#include "sheet/text/shape.h"
#include "tools/fuzz_text_input.h"

namespace glyphmere_fuzz {

// What one input gave, for the replay test to look into.
struct TextRun {
  TextChoice choice;
  bool split = false;    // the input has a font, a text and a choice
  bool decoded = false;  // the text is a line the sheet accepts
  bool opened = false;   // the font opened as a face
  sheet::RenderingMode modes[3];
  sheet::ShapedLine lines[3];  // the three sources' lines
  int surface_width = 0, surface_height = 0;
};

// The hinting of each source, from the input's: the one chosen, and the two
// that follow it in sheet::Hinting's order at distances 1 and 3, so that
// the three sources differ.
int SourceHinting(int chosen, int source);

// Runs one input on `library`, whose TrueType interpreter is set as the
// input asks and set back to `default_interpreter` afterwards. Returns the
// empty string when everything held, else a line saying what did not:
// a row pointing past its line's glyphs, a drawn glyph's ink reaching past
// the bound of its size (4 em and 8 px above or below the baseline), a
// line drawn wider than its glyphs' bounds allow, a table that could not be
// written, or graphics objects left behind.
std::string RunTextInput(FT_Library library, FT_UInt default_interpreter,
                         const uint8_t* data, size_t size, TextRun* run);

}  // namespace glyphmere_fuzz

#endif  // GLYPHMERE_TOOLS_FUZZ_TEXT_LINE_H
