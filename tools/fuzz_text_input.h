// How fuzz_text reads one input, shared with the test that replays its
// seeds and reproducers: the last bytes choose the text's length, the size
// and the rendering; the text (UTF-8) comes before them, and the font file
// before the text.
#ifndef GLYPHMERE_TOOLS_FUZZ_TEXT_INPUT_H
#define GLYPHMERE_TOOLS_FUZZ_TEXT_INPUT_H

#include <cstddef>
#include <cstdint>

namespace glyphmere_fuzz {

// An input is FONT TEXT C0 C1 C2 C3: C0 is the text's length in bytes (at
// most kMaxTextBytes), C1 C2 the size, C3 the rendering (its low three bits
// the hinting, as sheet::Hinting, modulo 5; the next two the TrueType
// interpreter: 1 for 35, 2 for 40, 0 or 3 for FreeType's own).
constexpr size_t kChoiceBytes = 4;
// Hebrew takes two bytes a character: up to 32 characters of it, enough
// for stacked marks in a few words. Each distinct glyph costs a load and a
// render in each of the three modes, and before each render the size is set
// again, as the view sets it, so that a TrueType font's setup program runs
// again: a hostile one that runs to FreeType's limit of a million
// instructions takes about 45 ms each time here, and a line of 14
// characters on such a font took 4 s of processor time.
constexpr size_t kMaxTextBytes = 64;
// Font files past this are not what the sheet is for, and each run would
// spend its time reading them.
constexpr size_t kMaxFontBytes = 2u << 20;
// The sheet's largest size (sheet/cli/options.h).
constexpr int kLargestSize = 256;

struct TextChoice {
  size_t font_size = 0;  // the font's bytes: data[0, font_size)
  size_t text_size = 0;  // the text's: data[font_size, font_size + text_size)
  int size = 1;          // 1..kLargestSize
  int hinting = 0;       // 0..4, sheet::Hinting
  int interpreter = 0;   // 0 (FreeType's own), 35 or 40
};

// Small sizes cost least and are where hinting moves marks most: seven
// size byte pairs in eight give 1..48 px, the rest 1..256.
inline int SizeFromBytes(uint8_t high, uint8_t low) {
  if (high < 0xE0) return 1 + low % 48;
  return 1 + ((high << 8) | low) % kLargestSize;
}

// False for an input too short for its text, with a text past
// kMaxTextBytes, or a font past kMaxFontBytes.
inline bool SplitInput(const uint8_t* data, size_t size, TextChoice* choice) {
  if (size < kChoiceBytes) return false;
  const uint8_t* c = data + size - kChoiceBytes;
  size_t text = c[0];
  if (text > kMaxTextBytes || size - kChoiceBytes < text) return false;
  choice->text_size = text;
  choice->font_size = size - kChoiceBytes - text;
  if (choice->font_size > kMaxFontBytes) return false;
  choice->size = SizeFromBytes(c[1], c[2]);
  choice->hinting = (c[3] & 7) % 5;
  int interpreter = (c[3] >> 3) & 3;
  choice->interpreter = interpreter == 1 ? 35 : interpreter == 2 ? 40 : 0;
  return true;
}

}  // namespace glyphmere_fuzz

#endif  // GLYPHMERE_TOOLS_FUZZ_TEXT_INPUT_H
