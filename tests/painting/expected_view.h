// The glyph view as it must look, built independently of the painter: from
// FreeType's own rendering of the glyph and the placement rules written out
// here (drawing area below the 40-pixel band, a fifth of the width free on
// the left and of the remaining height free at the bottom; baseline at the
// area's top plus the size; box, image and outline in that order).
#ifndef GLYPHMERE_TESTS_PAINTING_EXPECTED_VIEW_H
#define GLYPHMERE_TESTS_PAINTING_EXPECTED_VIEW_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/support.h"

namespace expected {

using support::Image;

constexpr uint32_t kBackground = 0xF0F0F0;  // the dialog's face colour
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlue = 0x0000FF;

// FreeType's rendering of one character, as the program asks for it.
struct Glyph {
  bool rendered = false;
  long advance = 0;  // 26.6
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> coverage;  // width * rows, 0..255
};

// Renders `ch` from the font file at `size` with a library of its own,
// through support::FreeTypeGlyph. Bitmaps of 1-bit strikes are expanded to
// 0 and 255.
Glyph RenderGlyph(const std::string& font_file, int size, uint16_t ch);

// The client area of `width` x `height` after a paint of `glyph` at `size`.
Image ExpectedView(int width, int height, int size, const Glyph& glyph);

// The client area with nothing but the background (a paint that drew no
// glyph).
Image BlankView(int width, int height);

// First differing pixel as text, or "" when the images are equal.
std::string FirstDifference(const Image& actual, const Image& wanted);

}  // namespace expected

#endif  // GLYPHMERE_TESTS_PAINTING_EXPECTED_VIEW_H
