// The expected glyph view: FreeType's rendering of a glyph placed on the
// client area by the placement rules written out, and the comparison that
// names the first differing pixel.
#include "expected_view.h"

#include <cstdio>

namespace expected {

// Any failing step returns a Glyph with `rendered` false and no metrics, so callers must test that
// flag first. The pixels are copied because the slot's bitmap dies with the face.
Glyph RenderGlyph(const std::string& font_file, int size, uint16_t ch) {
  Glyph glyph;
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return glyph;
  FT_Face face;
  if (FT_New_Face(library, font_file.c_str(), 0, &face) == 0) {
    if (support::FreeTypeGlyph(face, size, WCHAR(ch))) {
      FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      glyph.rendered = true;
      glyph.advance = slot->advance.x;
      glyph.left = slot->bitmap_left;
      glyph.top = slot->bitmap_top;
      glyph.width = int(bitmap.width);
      glyph.rows = int(bitmap.rows);
      glyph.coverage.resize(size_t(glyph.width) * glyph.rows);
      for (int y = 0; y < glyph.rows; y++) {
        // A negative pitch means the bottom row is stored first: with 3 rows and pitch -4, y = 0
        // reads at offset 8 and y = 2 at offset 0.
        const unsigned char* row =
            bitmap.buffer + (bitmap.pitch < 0
                                 ? (glyph.rows - 1 - y) * -bitmap.pitch
                                 : y * bitmap.pitch);
        for (int x = 0; x < glyph.width; x++) {
          uint8_t v;
          // 1-bit rows are packed with the leftmost pixel in the high bit: x = 10 tests 0x20 in
          // row[1].
          if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
            v = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
          else
            v = row[x];
          glyph.coverage[size_t(y) * glyph.width + x] = v;
        }
      }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return glyph;
}

namespace {

// Clips to the image, so glyphs and boxes reaching past an edge can be drawn without checks by the
// caller.
void Put(Image* image, long x, long y, uint32_t color) {
  if (x < 0 || y < 0 || x >= image->width || y >= image->height) return;
  image->pixels[size_t(y) * image->width + size_t(x)] = color;
}

}  // namespace

Image BlankView(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(size_t(width) * height, kBackground);
  return image;
}

Image ExpectedView(int width, int height, int size, const Glyph& glyph) {
  Image image = BlankView(width, height);
  long area_top = 40;
  long area_left = width / 5;  // C++ division truncates toward zero
  long x0 = area_left;
  long y0 = area_top + size;
  // Drops the fraction of the 26.6 advance: 100 gives 1 pixel. An advance below 64 gives 0, which
  // leaves no white box and folds the outline into one column.
  long adv = glyph.advance >> 6;

  for (long y = y0 - size; y < y0; y++)
    for (long x = x0; x < x0 + adv; x++) Put(&image, x, y, kWhite);

  long gx = x0 + glyph.left;
  long gy = y0 - glyph.top;
  for (int y = 0; y < glyph.rows; y++)
    for (int x = 0; x < glyph.width; x++) {
      // Pixels without coverage are written too, as white, so the whole bitmap rectangle covers
      // what lies under it, even outside the box. Coverage 55 gives gray 200, or 0xC8C8C8.
      uint32_t gray = 255 - glyph.coverage[size_t(y) * glyph.width + x];
      Put(&image, gx + x, gy + y, gray * 0x010101u);
    }

  // A one-pixel outline on columns x0 and x0 + adv and on rows y0 - size and
  // y0 - 1, drawn over everything.
  if (size > 0) {
    // The end is inclusive: the right edge stands one column past the white box, making the
    // outline adv + 1 wide.
    for (long x = x0; x <= x0 + adv; x++) {
      Put(&image, x, y0 - size, kBlue);
      Put(&image, x, y0 - 1, kBlue);
    }
    for (long y = y0 - size; y < y0; y++) {
      Put(&image, x0, y, kBlue);
      Put(&image, x0 + adv, y, kBlue);
    }
  }
  return image;
}

std::string FirstDifference(const Image& actual, const Image& wanted) {
  // Sizes are compared first because the pixel loops use the bounds of `wanted` for both images.
  if (actual.width != wanted.width || actual.height != wanted.height) {
    char text[96];
    std::snprintf(text, sizeof text, "size %dx%d, wanted %dx%d", actual.width,
                  actual.height, wanted.width, wanted.height);
    return text;
  }
  for (int y = 0; y < wanted.height; y++)
    for (int x = 0; x < wanted.width; x++)
      if (actual.At(x, y) != wanted.At(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d) is %06X, wanted %06X", x, y,
                      unsigned(actual.At(x, y)), unsigned(wanted.At(x, y)));
        return text;
      }
  return "";
}

}  // namespace expected
