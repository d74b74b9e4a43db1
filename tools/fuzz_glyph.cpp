// fuzz_glyph: a libFuzzer target for the glyph engine. Each input is a font
// file; the face is opened from memory and, at a few sizes, taken through
// what every paint does to it: the size, the charmap walk, the lookup with
// its retry, load and render, and the conversion to the gray image, which
// is then released. Built with clang (GLYPHMERE_FUZZ=ON, see tools/).
#include <stddef.h>
#include <stdint.h>

#include "engine/raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The engine takes everything from the face; the library is the target's.
  static FT_Library library = nullptr;
  static bool started = FT_Init_FreeType(&library) == 0;
  if (!started) return 0;
  FT_Face face;
  if (FT_New_Memory_Face(library, data, (FT_Long)size, 0, &face) != 0) return 0;
  // Points, a letter, a tall letter, punctuation and something outside the
  // list, at sizes from the smallest to a large one.
  static const WCHAR characters[] = {0x05B0, 0x05D0, 0x05DC, 0x05F3, 0x0041};
  static const int sizes[] = {0, 9, 20, 64};
  for (int s : sizes) {
    SetFaceSize(face, s);
    SelectCharmap(face);
    for (WCHAR ch : characters) {
      FT_GlyphSlot slot = CreateGlyphSlot(face, ch);
      if (slot == NULL) continue;
      HBITMAP image = ConvertToGrayscaleBitmap(slot->bitmap);
      if (image != NULL) DeleteObject(image);
    }
  }
  FT_Done_Face(face);
  return 0;
}
