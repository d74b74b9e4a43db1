// Glyph rasterisation with FreeType. Every paint prepares the face, renders
// one glyph and converts it; nothing here keeps state between paints, and
// nothing uses a FreeType library other than the one of the face given.
#include "engine/raster.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#ifndef _WIN32
#include "dib_section.h"
#endif

void SetFaceSize(FT_Face face, int size) {
  // The size box is signed; FreeType takes the height unsigned, so a negative
  // size arrives as a huge one, which FreeType caps at 65535 pixels.
  FT_Set_Pixel_Sizes(face, 0, (FT_UInt)size);
}

// The first Unicode or symbol charmap in the face's own order becomes
// current. The walk stops there even when FreeType refuses that charmap (as
// it does a variation-sequence subtable), leaving the current one in place.
void SelectCharmap(FT_Face face) {
  for (int i = 0; i < face->num_charmaps; i++) {
    FT_CharMap charmap = face->charmaps[i];
    if (charmap->encoding == FT_ENCODING_UNICODE ||
        charmap->encoding == FT_ENCODING_MS_SYMBOL) {
      FT_Set_Charmap(face, charmap);
      return;
    }
  }
}

FT_UInt GetGlyphIndex(FT_Face face, WCHAR ch) {
  FT_ULong code = (FT_ULong)(WORD)ch;
  FT_UInt index = FT_Get_Char_Index(face, code);
  // Symbol fonts map their characters into the private-use page at 0xF000.
  if (index == 0) index = FT_Get_Char_Index(face, code + 0xF000);
  return index;
}

// A glyph that cannot be loaded or rendered is named on standard output with
// puts: the view stays usable, and the name is there for whoever started
// the program from a terminal.
FT_GlyphSlot LoadGlyphSlot(FT_Face face, FT_UInt index, FT_Int32 load_flags) {
  if (FT_Load_Glyph(face, index, load_flags) != 0) {
    puts("FT_Load_Glyph");
    return NULL;
  }
  return face->glyph;
}

FT_GlyphSlot RenderGlyphSlot(FT_GlyphSlot slot, FT_Render_Mode mode) {
  if (FT_Render_Glyph(slot, mode) != 0) {
    puts("FT_Render_Glyph");
    return NULL;
  }
  return slot;
}

FT_GlyphSlot CreateGlyphSlot(FT_Face face, WCHAR ch) {
  FT_GlyphSlot slot =
      LoadGlyphSlot(face, GetGlyphIndex(face, ch), FT_LOAD_DEFAULT);
  return slot != NULL ? RenderGlyphSlot(slot, FT_RENDER_MODE_NORMAL) : NULL;
}

// The size is set and the charmap chosen again before every glyph, as the
// view has always done: the face may have been used at another size since,
// and nothing is assumed of what its last user left.
FT_GlyphSlot LoadGlyphAt(FT_Face face, int size, WCHAR ch, FT_Int32 load_flags,
                         FT_UInt* index) {
  SetFaceSize(face, size);
  SelectCharmap(face);
  *index = GetGlyphIndex(face, ch);
  return LoadGlyphSlot(face, *index, load_flags);
}

FT_GlyphSlot RenderGlyphAt(FT_Face face, int size, WCHAR ch) {
  SetFaceSize(face, size);
  SelectCharmap(face);
  return CreateGlyphSlot(face, ch);
}

// Writes one image row of 8-bit coverage: its complement (ink dark, no ink
// white). Sixteen pixels at a time, the last sixteen of a row again where
// the width is not a multiple of them (the bytes written twice are the same
// bytes): the rows of a glyph are a few dozen to a few hundred pixels, and
// a tail done pixel by pixel cost as much as the rest of the row.
static void WriteGrayRow(BYTE* dst, const BYTE* src, unsigned width) {
#if defined(__SSE2__) || defined(_M_X64)
  if (width >= 16) {
    const __m128i ones = _mm_set1_epi8(-1);
    unsigned x = 0;
    for (; x + 16 <= width; x += 16) {
      __m128i v = _mm_loadu_si128((const __m128i*)(src + x));
      _mm_storeu_si128((__m128i*)(dst + x), _mm_xor_si128(v, ones));
    }
    if (x < width) {
      x = width - 16;
      __m128i v = _mm_loadu_si128((const __m128i*)(src + x));
      _mm_storeu_si128((__m128i*)(dst + x), _mm_xor_si128(v, ones));
    }
    return;
  }
#endif
  unsigned x = 0;
  for (; x + 8 <= width; x += 8) {
    uint64_t v;
    memcpy(&v, src + x, 8);
    v = ~v;
    memcpy(dst + x, &v, 8);
  }
  for (; x < width; x++) dst[x] = (BYTE)~src[x];
}

// Writes one image row of packed coverage, `bits` bits a pixel from the most
// significant end of each byte (1, 2 or 4), its `levels` levels scaled to
// 0..255 (v * 255 / (levels - 1)) and complemented.
static void WritePackedRow(BYTE* dst, const BYTE* src, unsigned first,
                           unsigned width, unsigned bits) {
  unsigned per_byte = 8 / bits;
  unsigned mask = (1u << bits) - 1;
  unsigned levels = 1u << bits;
  for (unsigned i = 0; i < width; i++) {
    unsigned x = first + i;
    unsigned shift = 8 - bits * (x % per_byte + 1);
    unsigned v = (src[x / per_byte] >> shift) & mask;
    dst[i] = (BYTE)(255 - v * 255 / (levels - 1));
  }
}

// Writes one image row of 8-bit coverage in `levels` levels, scaled to
// 0..255 and complemented; a value past the top level counts as full ink.
static void WriteLevelsRow(BYTE* dst, const BYTE* src, unsigned width,
                           unsigned levels) {
  for (unsigned x = 0; x < width; x++) {
    unsigned v = src[x] * 255u / (levels - 1);
    dst[x] = (BYTE)(255 - (v > 255 ? 255 : v));
  }
}

// Writes one image row of colour pixels (B, G, R, A): the coverage is the
// alpha byte.
static void WriteAlphaRow(BYTE* dst, const BYTE* src, unsigned width) {
  for (unsigned x = 0; x < width; x++) dst[x] = (BYTE)~src[4 * x + 3];
}

// The bytes one row of `width` pixels takes in `mode`, or 0 for a mode the
// conversion does not know. LCD bitmaps count their subpixels as pixels
// (LCD: three a pixel across; LCD_V: three rows a pixel row), one byte each.
static size_t RowBytes(const FT_Bitmap* bitmap) {
  size_t width = bitmap->width;
  switch (bitmap->pixel_mode) {
    case FT_PIXEL_MODE_MONO:
      return (width + 7) / 8;
    case FT_PIXEL_MODE_GRAY2:
      return (width + 3) / 4;
    case FT_PIXEL_MODE_GRAY4:
      return (width + 1) / 2;
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V:
      return width;
    case FT_PIXEL_MODE_BGRA:
      return width * 4;
    default:
      return 0;
  }
}

// One image row from `width` pixels of one source row from pixel `first`
// on, in the source's pixel mode.
static void WriteRow(const FT_Bitmap* bitmap, BYTE* dst, const BYTE* src,
                     unsigned first, unsigned width) {
  switch (bitmap->pixel_mode) {
    case FT_PIXEL_MODE_MONO:
      WritePackedRow(dst, src, first, width, 1);
      break;
    case FT_PIXEL_MODE_GRAY2:
      WritePackedRow(dst, src, first, width, 2);
      break;
    case FT_PIXEL_MODE_GRAY4:
      WritePackedRow(dst, src, first, width, 4);
      break;
    case FT_PIXEL_MODE_GRAY:
      // Levels other than 256 are scaled; fewer than two cannot be, and are
      // taken as they are.
      if (bitmap->num_grays >= 2 && bitmap->num_grays < 256)
        WriteLevelsRow(dst, src + first, width, bitmap->num_grays);
      else
        WriteGrayRow(dst, src + first, width);
      break;
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V:
      WriteGrayRow(dst, src + first, width);
      break;
    case FT_PIXEL_MODE_BGRA:
      WriteAlphaRow(dst, src + 4 * (size_t)first, width);
      break;
    default:
      // Not reached (RowBytes refuses the mode first); the image's memory
      // is not cleared, so the row is made white rather than left as it was.
      memset(dst, 0xFF, width);
      break;
  }
}

// An 8-bit top-down DIB section for the conversion, which writes every byte
// of it, row padding included, before it is returned: on the layer, one
// whose bits are not cleared first. Windows clears a DIB section's pages
// whatever the caller asks.
static HBITMAP CreateImageSection(const BITMAPINFO* info, void** bits) {
#ifdef _WIN32
  return CreateDIBSection(NULL, info, DIB_RGB_COLORS, bits, NULL, 0);
#else
  return glyphmere::CreateDIBSectionToFill(info, bits);
#endif
}

HBITMAP ConvertToGrayscaleBitmap(FT_Bitmap bitmap) {
  RECT whole = {0, 0, (LONG)bitmap.width, (LONG)bitmap.rows};
  return ConvertToGrayscaleBitmapRect(bitmap, &whole);
}

HBITMAP ConvertToGrayscaleBitmapRect(FT_Bitmap bitmap, const RECT* part) {
  // Nothing to draw (a space, or a render that left no buffer): no image.
  if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == NULL)
    return NULL;
  // Nothing of the bitmap inside the part: no image either.
  if (part->left < 0 || part->top < 0 || part->right > (LONG)bitmap.width ||
      part->bottom > (LONG)bitmap.rows || part->left >= part->right ||
      part->top >= part->bottom)
    return NULL;
  unsigned first = (unsigned)part->left;
  unsigned width = (unsigned)(part->right - part->left);
  unsigned rows = (unsigned)(part->bottom - part->top);
  // A mode the conversion does not know, or rows too short for the width,
  // give no image. Each row is read within |pitch| bytes.
  size_t row_bytes = (size_t)(bitmap.pitch < 0 ? -(ptrdiff_t)bitmap.pitch
                                               : (ptrdiff_t)bitmap.pitch);
  size_t needed = RowBytes(&bitmap);
  if (needed == 0 || row_bytes < needed) return NULL;

  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info;
  memset(&info.header, 0, sizeof(info.header));
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = (LONG)width;
  info.header.biHeight = -(LONG)rows;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  // Entry i is (i, i, i) with a zero reserved byte: as a little-endian word,
  // as Win32 lays out an RGBQUAD, that is i * 0x010101. Written a word at a
  // time, since this runs on every paint.
  static_assert(sizeof(RGBQUAD) == 4, "an RGBQUAD is one 32-bit word");
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t quad = i * 0x010101u;
    memcpy(&info.colors[i], &quad, sizeof(quad));
  }

  void* bits = NULL;
  HBITMAP image = CreateImageSection((const BITMAPINFO*)&info, &bits);
  if (image == NULL) return NULL;
  // A DIB's rows are whole 32-bit words: at most three bytes of padding.
  size_t stride = ((size_t)width + 3) & ~(size_t)3;
  for (unsigned y = 0; y < rows; y++) {
    // A negative pitch means the rows are stored bottom-up: the buffer starts
    // at the last row.
    unsigned row = (unsigned)part->top + y;
    unsigned from = bitmap.pitch < 0 ? bitmap.rows - 1 - row : row;
    BYTE* dst = (BYTE*)bits + y * stride;
    WriteRow(&bitmap, dst, bitmap.buffer + (size_t)from * row_bytes, first,
             width);
    // White padding up to the stride.
    for (size_t x = width; x < stride; x++) dst[x] = 0xFF;
  }
  return image;
}
