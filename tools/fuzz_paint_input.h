// How fuzz_paint reads one input, shared with the corpus test that replays
// its reproducers: the trailing bytes that choose the size, the character
// and the client size; what comes before them is the font file.
#ifndef GLYPHMERE_TOOLS_FUZZ_PAINT_INPUT_H
#define GLYPHMERE_TOOLS_FUZZ_PAINT_INPUT_H

#include <cstddef>
#include <cstdint>

namespace glyphmere_fuzz {

// The last kChoiceBytes bytes of an input: two for the size, one for the
// character's index in the list, three for the client width and height
// (12 bits each); everything before them is the font file.
constexpr size_t kChoiceBytes = 6;
constexpr int kListLength = 52;
constexpr int kLargestSize = 9999;  // the size box's limit
constexpr int kMaxClient = 4096;    // client width and height are below it

struct PaintChoice {
  int size = 0;
  int character = 0;  // index into the list, 0..51
  int width = 0;      // client pixels, 0..4095
  int height = 0;
};

// Small sizes are where a glyph's bitmap varies most and costs least, and
// a large one costs a thousand small ones, so 31 size bytes in 32 give one
// of -16..239 (the negatives are the 65535 px FreeType makes of them); of
// the rest, seven in eight reach 0..1791 and one in eight the large sizes,
// 1871..9999 in steps of 64 (9999 included), positive or negative.
// clang-format off
inline int SizeFromBytes(uint8_t high, uint8_t low) {
  if (high < 0xF8) return low - 16;
  if (high < 0xFF) return ((high & 7) << 8) | low;
  int size = kLargestSize - (low & 127) * 64;
  return (low & 128) ? -size : size;
}
// clang-format on

inline bool SplitInput(const uint8_t* data, size_t size, size_t* font_size,
                       PaintChoice* choice) {
  if (size < kChoiceBytes) return false;
  const uint8_t* c = data + size - kChoiceBytes;
  choice->size = SizeFromBytes(c[0], c[1]);
  choice->character = c[2] % kListLength;
  choice->width = (c[3] << 4) | (c[5] & 15);
  choice->height = (c[4] << 4) | (c[5] >> 4);
  *font_size = size - kChoiceBytes;
  return true;
}

}  // namespace glyphmere_fuzz

#endif  // GLYPHMERE_TOOLS_FUZZ_PAINT_INPUT_H
