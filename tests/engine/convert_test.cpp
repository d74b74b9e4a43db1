// Conversion of a rendered bitmap into the gray glyph image: the complement
// of the coverage in a top-down 8-bit DIB section whose rows are padded to
// four bytes with white, for every pixel mode FreeType can hand over, and no
// image at all when there is nothing to draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_BITMAP_H
#include "dib_section.h"
#include "engine/raster.h"
#include "engine_test.h"
#include "layer_testing.h"

namespace glyphmere_test {
namespace {

using Bytes = std::vector<uint8_t>;
using glyphmere::testing::LiveGdiObjects;

// A bitmap over `memory`, the rows as stored (bottom row first when the
// pitch is negative), with the levels FreeType gives the mode unless
// `grays` says otherwise.
FT_Bitmap MakeBitmap(unsigned char mode, unsigned width, unsigned rows,
                     int pitch, Bytes& memory, unsigned short grays = 0) {
  FT_Bitmap bitmap;
  FT_Bitmap_Init(&bitmap);
  bitmap.pixel_mode = mode;
  bitmap.num_grays = grays != 0                    ? grays
                     : mode == FT_PIXEL_MODE_GRAY2 ? 4
                     : mode == FT_PIXEL_MODE_GRAY4 ? 16
                     : mode == FT_PIXEL_MODE_MONO  ? 2
                                                   : 256;
  bitmap.width = width;
  bitmap.rows = rows;
  bitmap.pitch = pitch;
  bitmap.buffer = memory.empty() ? nullptr : memory.data();
  return bitmap;
}

// Checks the image against `gray`, its pixels row by row from the top: the
// bitmap object's size and depth, a stride of whole 32-bit words and the
// padding bytes white. Deletes the image.
void ExpectImage(HBITMAP image, unsigned width, unsigned rows,
                 const Bytes& gray) {
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(gray.size(), size_t{width} * rows);
  BITMAP info = {};
  ASSERT_NE(GetObjectW(image, sizeof(BITMAP), &info), 0);
  EXPECT_EQ(info.bmWidth, (LONG)width);
  EXPECT_EQ(std::abs(info.bmHeight), (LONG)rows);
  EXPECT_EQ(info.bmBitsPixel, 8);
  EXPECT_EQ(info.bmPlanes, 1);
  unsigned stride = (width + 3) / 4 * 4;
  EXPECT_EQ(info.bmWidthBytes, (LONG)stride);
  ASSERT_NE(info.bmBits, nullptr);
  if (info.bmWidthBytes == (LONG)stride) {
    const uint8_t* bits = static_cast<const uint8_t*>(info.bmBits);
    for (unsigned y = 0; y < rows; y++) {
      const uint8_t* row = bits + size_t{y} * stride;
      Bytes pixels(row, row + width);
      Bytes expected(gray.begin() + size_t{y} * width,
                     gray.begin() + size_t{y + 1} * width);
      EXPECT_EQ(pixels, expected) << "row " << y;
      Bytes padding(row + width, row + stride);
      EXPECT_EQ(padding, Bytes(stride - width, 255)) << "padding of row " << y;
    }
  }
  EXPECT_TRUE(DeleteObject(image));
}

struct ConvertCase {
  const char* name;
  unsigned char mode;
  unsigned width;
  unsigned rows;
  int pitch;
  Bytes memory;
  Bytes gray;                // the expected image, top row first
  unsigned short grays = 0;  // num_grays, when not the mode's own
};

// The expected images are the rule written out: coverage v of a mode with
// L levels is v * 255 / (L - 1), and the image holds 255 minus that.
// clang-format off
const ConvertCase kConvertCases[] = {
    // Source padding (0x77) stays out of the image.
    {"GrayIsComplemented", FT_PIXEL_MODE_GRAY, 3, 2, 4, {0, 1, 2, 0x77, 128, 254, 255, 0x77}, {255, 254, 253, 127, 1, 0}},
    // Rows stored bottom-up: the first row in memory is the bottom one.
    {"GrayNegativePitch", FT_PIXEL_MODE_GRAY, 2, 3, -2, {10, 20, 30, 40, 50, 60}, {205, 195, 225, 215, 245, 235}},
    // Five levels: 0, 1, 2, 3, 4 are 0, 63, 127, 191, 255; a value past the
    // top level is full ink.
    {"GrayOfFiveLevelsScaled", FT_PIXEL_MODE_GRAY, 6, 1, 6, {0, 1, 2, 3, 4, 9}, {255, 192, 128, 64, 0, 0}, 5},
    // 10 pixels in two bytes a row; the unused low bits are set and ignored.
    // Rows 1000000001 and 0111111110.
    {"MonoBitsToBlackAndWhite", FT_PIXEL_MODE_MONO, 10, 2, 2, {0x80, 0x7F, 0x7F, 0xBF}, {0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255}},
    // Rows 101 and 010 with three bytes of row padding.
    {"MonoWidePitch", FT_PIXEL_MODE_MONO, 3, 2, 4, {0xBF, 0xFF, 0xFF, 0xFF, 0x40, 0xFF, 0xFF, 0xFF}, {0, 255, 0, 255, 0, 255}},
    {"MonoNegativePitch", FT_PIXEL_MODE_MONO, 3, 2, -1, {0x40, 0xA0}, {0, 255, 0, 255, 0, 255}},
    // Levels 0, 1, 2, 3, 0 at two bits a pixel, the unused bits set.
    {"Gray2ScaledToFullRange", FT_PIXEL_MODE_GRAY2, 5, 1, 2, {0x1B, 0x3F}, {255, 170, 85, 0, 255}},
    // Levels 0, 1, 8, 15, 7 at four bits a pixel, the unused nibble set.
    {"Gray4ScaledToFullRange", FT_PIXEL_MODE_GRAY4, 5, 1, 3, {0x01, 0x8F, 0x7A}, {255, 238, 119, 0, 136}},
    {"Gray4NegativePitch", FT_PIXEL_MODE_GRAY4, 2, 2, -1, {0xF0, 0x1E}, {238, 17, 0, 255}},
    // Subpixels are one gray byte each: two pixels of three across, and one
    // pixel row of three rows.
    {"LcdSubpixelsAsGray", FT_PIXEL_MODE_LCD, 6, 1, 8, {0, 10, 20, 30, 40, 255, 0x77, 0x77}, {255, 245, 235, 225, 215, 0}},
    {"LcdVerticalSubpixelsAsGray", FT_PIXEL_MODE_LCD_V, 2, 3, 2, {1, 2, 3, 4, 5, 6}, {254, 253, 252, 251, 250, 249}},
    // Colour glyphs: the coverage is the alpha byte (B, G, R, A).
    {"BgraByAlpha", FT_PIXEL_MODE_BGRA, 3, 1, 12, {0, 0, 0, 0, 10, 20, 30, 128, 255, 255, 255, 255}, {255, 127, 0}},
    {"BgraNegativePitch", FT_PIXEL_MODE_BGRA, 1, 2, -4, {9, 9, 9, 200, 9, 9, 9, 50}, {205, 55}},
};
// clang-format on

class ConvertTest : public EngineTest,
                    public ::testing::WithParamInterface<ConvertCase> {};

// Leaves the memory of an image of `width` x `rows` dirty where the C
// library hands it out next: the image's section is not cleared, so a
// byte the conversion does not write shows as 0x5A instead of passing as a
// zero.
void DirtyImageMemory(unsigned width, unsigned rows) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = (LONG)width;
  info.header.biHeight = -(LONG)rows;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dirty = glyphmere::CreateDIBSectionToFill(
      reinterpret_cast<const BITMAPINFO*>(&info), &bits);
  ASSERT_NE(dirty, nullptr);
  memset(bits, 0x5A, size_t{(width + 3) / 4 * 4} * rows);
  DeleteObject(dirty);
}

TEST_P(ConvertTest, GrayImage) {
  ConvertCase c = GetParam();
  FT_Bitmap bitmap =
      MakeBitmap(c.mode, c.width, c.rows, c.pitch, c.memory, c.grays);
  const Bytes before = c.memory;
  int objects = LiveGdiObjects();
  DirtyImageMemory(c.width, c.rows);
  HBITMAP image = ConvertToGrayscaleBitmap(bitmap);
  EXPECT_EQ(LiveGdiObjects(), objects + 1);
  EXPECT_EQ(c.memory, before) << "the source bitmap was changed";
  ExpectImage(image, c.width, c.rows, c.gray);
  EXPECT_EQ(LiveGdiObjects(), objects);
}

INSTANTIATE_TEST_SUITE_P(Convert, ConvertTest,
                         ::testing::ValuesIn(kConvertCases), CaseName());

// A part of the bitmap converts to the same pixels as the whole image has
// there: every sub-rectangle of every case, cut from the case's expected
// image (packed modes start mid-byte, negative pitches count from the
// bottom row).
TEST_P(ConvertTest, EveryRectIsTheWholeImageCut) {
  ConvertCase c = GetParam();
  FT_Bitmap bitmap =
      MakeBitmap(c.mode, c.width, c.rows, c.pitch, c.memory, c.grays);
  for (unsigned top = 0; top < c.rows; top++)
    for (unsigned bottom = top + 1; bottom <= c.rows; bottom++)
      for (unsigned left = 0; left < c.width; left++)
        for (unsigned right = left + 1; right <= c.width; right++) {
          SCOPED_TRACE("part " + std::to_string(left) + "," +
                       std::to_string(top) + " to " + std::to_string(right) +
                       "," + std::to_string(bottom));
          Bytes gray;
          for (unsigned y = top; y < bottom; y++)
            for (unsigned x = left; x < right; x++)
              gray.push_back(c.gray[size_t{y} * c.width + x]);
          RECT part = {(LONG)left, (LONG)top, (LONG)right, (LONG)bottom};
          ExpectImage(ConvertToGrayscaleBitmapRect(bitmap, &part), right - left,
                      bottom - top, gray);
        }
}

// A part with no pixels, or reaching past the bitmap, gives no image.
TEST_F(EngineTest, NoImageForAPartOutsideTheBitmap) {
  Bytes memory(12, 0x40);
  FT_Bitmap bitmap = MakeBitmap(FT_PIXEL_MODE_GRAY, 4, 3, 4, memory);
  // clang-format off
  const RECT parts[] = {
      {0, 0, 0, 3}, {0, 2, 4, 2}, {3, 0, 1, 3},
      {-1, 0, 4, 3}, {0, -1, 4, 3}, {0, 0, 5, 3}, {0, 0, 4, 4},
  };
  // clang-format on
  int objects = LiveGdiObjects();
  for (const RECT& part : parts) {
    EXPECT_EQ(ConvertToGrayscaleBitmapRect(bitmap, &part), nullptr)
        << part.left << "," << part.top << " to " << part.right << ","
        << part.bottom;
    EXPECT_EQ(LiveGdiObjects(), objects);
  }
}

// Every coverage value v becomes 255 - v.
TEST_F(EngineTest, GrayComplementOfEveryValue) {
  Bytes memory(256), gray(256);
  for (int v = 0; v < 256; v++) {
    memory[v] = (uint8_t)v;
    gray[v] = (uint8_t)(255 - v);
  }
  FT_Bitmap bitmap = MakeBitmap(FT_PIXEL_MODE_GRAY, 16, 16, 16, memory);
  ExpectImage(ConvertToGrayscaleBitmap(bitmap), 16, 16, gray);
}

// Widths that are and are not whole words, and that do and do not fill the
// row loop's blocks of sixteen, from a source whose rows carry padding of
// their own, the whole bitmap and the part from the fourth column and the
// second row on.
TEST_F(EngineTest, GrayWidthsAcrossTheRowLoop) {
  std::vector<unsigned> widths;
  for (unsigned width = 1; width <= 40; width++) widths.push_back(width);
  for (unsigned width : {165u, 171u, 300u}) widths.push_back(width);
  for (unsigned width : widths) {
    SCOPED_TRACE("width " + std::to_string(width));
    const unsigned rows = 3, pitch = width + 3;
    Bytes memory(size_t{pitch} * rows, 0xA5);
    Bytes gray, part_gray;
    for (unsigned y = 0; y < rows; y++)
      for (unsigned x = 0; x < width; x++) {
        uint8_t v = (uint8_t)(x * 29 + y * 83 + 1);
        memory[y * pitch + x] = v;
        gray.push_back((uint8_t)(255 - v));
        if (x >= 3 && y >= 1) part_gray.push_back((uint8_t)(255 - v));
      }
    FT_Bitmap bitmap =
        MakeBitmap(FT_PIXEL_MODE_GRAY, width, rows, (int)pitch, memory);
    DirtyImageMemory(width, rows);
    ExpectImage(ConvertToGrayscaleBitmap(bitmap), width, rows, gray);
    if (width > 3) {
      RECT part = {3, 1, (LONG)width, (LONG)rows};
      DirtyImageMemory(width - 3, rows - 1);
      ExpectImage(ConvertToGrayscaleBitmapRect(bitmap, &part), width - 3,
                  rows - 1, part_gray);
    }
  }
}

struct EmptyCase {
  const char* name;
  unsigned char mode;
  unsigned width;
  unsigned rows;
  bool buffer;
  int pitch = 16;
};

// clang-format off
const EmptyCase kEmptyCases[] = {
    // A space, or a render that failed, leaves nothing to draw.
    {"WidthZero", FT_PIXEL_MODE_GRAY, 0, 4, true},
    {"RowsZero", FT_PIXEL_MODE_GRAY, 4, 0, true},
    {"NullBuffer", FT_PIXEL_MODE_GRAY, 4, 4, false},
    {"MonoNullBuffer", FT_PIXEL_MODE_MONO, 4, 4, false},
    // A pixel mode the conversion does not know.
    {"UnknownPixelMode", FT_PIXEL_MODE_NONE, 4, 4, true},
    {"PixelModePastTheKnownOnes", FT_PIXEL_MODE_MAX, 4, 4, true},
    // Rows shorter than the width needs in the mode.
    {"GrayPitchZero", FT_PIXEL_MODE_GRAY, 4, 4, true, 0},
    {"GrayPitchTooShort", FT_PIXEL_MODE_GRAY, 4, 4, true, 3},
    {"GrayNegativePitchTooShort", FT_PIXEL_MODE_GRAY, 4, 4, true, -3},
    {"MonoPitchTooShort", FT_PIXEL_MODE_MONO, 9, 4, true, 1},
    {"Gray2PitchTooShort", FT_PIXEL_MODE_GRAY2, 5, 4, true, 1},
    {"Gray4PitchTooShort", FT_PIXEL_MODE_GRAY4, 5, 4, true, 2},
    {"LcdPitchTooShort", FT_PIXEL_MODE_LCD, 6, 4, true, 5},
    {"BgraPitchTooShort", FT_PIXEL_MODE_BGRA, 2, 4, true, 7},
};
// clang-format on

class EmptyTest : public EngineTest,
                  public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyTest, NoImage) {
  const EmptyCase& c = GetParam();
  Bytes memory;
  if (c.buffer) memory.assign(64, 0x80);
  FT_Bitmap bitmap = MakeBitmap(c.mode, c.width, c.rows, c.pitch, memory);
  int objects = LiveGdiObjects();
  EXPECT_EQ(ConvertToGrayscaleBitmap(bitmap), nullptr);
  EXPECT_EQ(LiveGdiObjects(), objects);
}

INSTANTIATE_TEST_SUITE_P(Convert, EmptyTest, ::testing::ValuesIn(kEmptyCases),
                         CaseName());

// When the image cannot be created there is none, whatever the pixel mode,
// and nothing is left behind.
TEST_F(EngineTest, NoImageWhenDibSectionFails) {
  glyphmere::testing::FailGdiCreation(
      glyphmere::testing::GdiFault::kCreateDIBSection);
  int objects = LiveGdiObjects();
  for (ConvertCase c : kConvertCases) {
    FT_Bitmap bitmap =
        MakeBitmap(c.mode, c.width, c.rows, c.pitch, c.memory, c.grays);
    EXPECT_EQ(ConvertToGrayscaleBitmap(bitmap), nullptr) << c.name;
    EXPECT_EQ(LiveGdiObjects(), objects) << c.name;
  }
  glyphmere::testing::ClearGdiFaults();
}

// The glyph of the one-bit strike, loaded at its size: exactly black where a
// bit is set and white elsewhere. The pattern is the one the fixture script
// writes.
TEST_F(EngineTest, StrikeGlyphConvertsToExactBlackAndWhite) {
  const char* const kStrikeRows[] = {
      "11000000000", "00100000000", "00011110000",
      "00000000101", "10000000001", "11111111111",
  };
  Bytes gray;
  for (const char* row : kStrikeRows)
    for (const char* p = row; *p != '\0'; p++)
      gray.push_back(*p == '1' ? 0 : 255);

  FT_GlyphSlot slot = Render("bitmap-strike.ttf", 12, 0x05D0);
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(slot->bitmap.pixel_mode, FT_PIXEL_MODE_MONO);
  ExpectImage(ConvertToGrayscaleBitmap(slot->bitmap), 11, 6, gray);
}

// An outline glyph whose edges fall on whole pixels renders as solid ink:
// an all-black image, its padding white.
TEST_F(EngineTest, OutlineGlyphConvertsToSolidBlack) {
  FT_GlyphSlot slot = Render("unicode-then-symbol.ttf", 100, 0x05D0);
  ASSERT_NE(slot, nullptr);
  ExpectImage(ConvertToGrayscaleBitmap(slot->bitmap), 10, 50, Bytes(500, 0));
}

}  // namespace
}  // namespace glyphmere_test
